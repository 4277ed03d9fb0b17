// Process start to first painted frame: `zarvok --trace-startup` (embedded editor, with a fresh HOME
// each run and with one kept HOME) against bare_webview (one default web view, empty page). Both print "first-paint" after the
// same two animation frames; the time here runs from spawn to that line.
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

const root = path.resolve(import.meta.dirname, '../..')
const host = path.join(root, 'build/native/host/zarvok')
const bare = path.join(root, 'build/native/host/bench/bare_webview')
const runs = Number(process.env.BENCH_RUNS ?? 7)

// The host's web and network processes outlive it for a moment: each run gets its own process
// group, and a run ends only when the whole group has, so that no run shares the machine with the
// last one's leftovers.
async function groupEnded(pid: number): Promise<void> {
  const alive = () => {
    try {
      process.kill(-pid, 0)
      return true
    } catch {
      return false
    }
  }
  const deadline = Date.now() + 10_000
  while (alive() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50))
  if (alive()) process.kill(-pid, 'SIGKILL')
}

function timeToFirstPaint(binary: string, args: string[], env: NodeJS.ProcessEnv): Promise<number> {
  return new Promise((resolve, reject) => {
    const start = performance.now()
    const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true })
    const pid = child.pid!
    let output = ''
    const timer = setTimeout(() => {
      process.kill(-pid, 'SIGKILL')
      reject(new Error(`${binary} never painted`))
    }, 60_000)
    child.stdout.on('data', (chunk) => {
      output += chunk
      if (!output.includes('first-paint')) return
      const elapsed = performance.now() - start
      clearTimeout(timer)
      child.once('exit', () => groupEnded(pid).then(() => resolve(elapsed)))
      process.kill(-pid, 'SIGTERM')
    })
  })
}

// Every run gets a fresh profile under one folder, removed at the end: the web processes go on writing
// their shader caches for a while after the host has gone, so a per-run removal races them.
const homes = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-homes-'))
process.on('exit', () => fs.rmSync(homes, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 }))

// A fresh profile is the very first start; a kept one (its storage and shader caches already
// written) is every later start, and the fair match for the bare window, which keeps its caches too.
const keptHome = fs.mkdtempSync(path.join(homes, 'kept-'))

async function hostRun(home = fs.mkdtempSync(path.join(homes, 'home-'))): Promise<number> {
  return await timeToFirstPaint(host, ['--trace-startup'], {
    ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'), NO_AT_BRIDGE: '1',
  })
}

const bareRun = () => timeToFirstPaint(bare, [], { ...process.env, NO_AT_BRIDGE: '1' })

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
const fmt = (ms: number) => `${ms.toFixed(0)} ms`

// One untimed run of each loads the binaries and libraries into the page cache.
await hostRun(keptHome)
await bareRun()
const hostTimes: number[] = []
const keptTimes: number[] = []
const bareTimes: number[] = []
for (let i = 0; i < runs; i++) {
  hostTimes.push(await hostRun())
  keptTimes.push(await hostRun(keptHome))
  bareTimes.push(await bareRun())
}
console.log(`start to first paint, ${runs} runs each (median, min):`)
console.log(`  zarvok (embedded editor, fresh profile): ${fmt(median(hostTimes))}, ${fmt(Math.min(...hostTimes))}`)
console.log(`  zarvok (embedded editor, kept profile):  ${fmt(median(keptTimes))}, ${fmt(Math.min(...keptTimes))}`)
console.log(`  bare WebKitGTK window, empty page:       ${fmt(median(bareTimes))}, ${fmt(Math.min(...bareTimes))}`)
console.log(`  ratio zarvok / bare (medians): fresh profile ${(median(hostTimes) / median(bareTimes)).toFixed(2)}x, kept profile ${(median(keptTimes) / median(bareTimes)).toFixed(2)}x`)
