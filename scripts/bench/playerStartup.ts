// The exported Basic Template game (target standalone-linux, built by bin/zarvok and unzipped), run
// by its ZarvokPlayer with --trace-startup: process start to the game's first painted frame, against
// bare_webview (one default web view, empty page) in the same run; then the shell's size on disk and
// the resident memory of the whole process group (shell, web and network processes) with the game
// running.
import { execFileSync, spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

const root = path.resolve(import.meta.dirname, '../..')
const bare = path.join(root, 'build/native/host/bench/bare_webview')
const runs = Number(process.env.BENCH_RUNS ?? 7)

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-player-'))
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 }))
const archive = path.join(work, 'game.zip')
execFileSync(path.join(root, 'bin/zarvok'), ['build', path.join(root, 'project-templates/basic_template'), '--target', 'standalone-linux', '--out', archive], { stdio: 'ignore' })
const unpacked = path.join(work, 'unpacked')
fs.mkdirSync(unpacked)
execFileSync('unzip', ['-q', archive, '-d', unpacked])
const player = path.join(unpacked, 'ZarvokPlayer')
const home = path.join(work, 'home')
const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'), NO_AT_BRIDGE: '1' }

function groupRssKb(pgid: number): number {
  let total = 0
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8')
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      if (Number(fields[2]) !== pgid) continue
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${entry}/status`, 'utf8'))
      if (rss) total += Number(rss[1])
    } catch {
      // ended meanwhile
    }
  }
  return total
}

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

/** Spawn to "first-paint"; with `settleMs`, the group's resident memory that long after the paint. */
function run(binary: string, args: string[], settleMs = 0): Promise<{ ms: number; rssKb: number }> {
  return new Promise((resolve, reject) => {
    const start = performance.now()
    const child = spawn(binary, args, { env, cwd: work, stdio: ['ignore', 'pipe', 'ignore'], detached: true })
    const pid = child.pid!
    let output = ''
    const timer = setTimeout(() => {
      process.kill(-pid, 'SIGKILL')
      reject(new Error(`${binary} never painted`))
    }, 60_000)
    child.stdout.on('data', async (chunk) => {
      if (output.includes('first-paint')) return
      output += chunk
      if (!output.includes('first-paint')) return
      const ms = performance.now() - start
      clearTimeout(timer)
      await new Promise((r) => setTimeout(r, settleMs))
      const rssKb = settleMs ? groupRssKb(pid) : 0
      child.once('exit', () => groupEnded(pid).then(() => resolve({ ms, rssKb })))
      process.kill(-pid, 'SIGTERM')
    })
  })
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
const fmt = (ms: number) => `${ms.toFixed(0)} ms`

await run(player, ['--trace-startup'])
await run(bare, [])
const shellTimes: number[] = []
const bareTimes: number[] = []
for (let i = 0; i < runs; i++) {
  shellTimes.push((await run(player, ['--trace-startup'])).ms)
  bareTimes.push((await run(bare, [])).ms)
}
const memory = await run(player, ['--trace-startup'], 3000)
const bareMemory = await run(bare, [], 3000)
console.log(`start to first paint, ${runs} runs each (median, min):`)
console.log(`  ZarvokPlayer, Basic Template game: ${fmt(median(shellTimes))}, ${fmt(Math.min(...shellTimes))}`)
console.log(`  bare WebKitGTK window, empty page: ${fmt(median(bareTimes))}, ${fmt(Math.min(...bareTimes))}`)
console.log(`  ratio player / bare (medians): ${(median(shellTimes) / median(bareTimes)).toFixed(2)}x`)
console.log(`ZarvokPlayer on disk: ${(fs.statSync(player).size / 1024).toFixed(0)} KiB`)
console.log(`resident memory 3 s after first paint, all processes: player ${(memory.rssKb / 1024).toFixed(0)} MiB, bare window ${(bareMemory.rssKb / 1024).toFixed(0)} MiB, ratio ${(memory.rssKb / bareMemory.rssKb).toFixed(2)}x`)
