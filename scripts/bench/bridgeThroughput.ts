// The bridge under load, through the real host: small calls per second against the bare message
// round trip, and a 50 MB file read and written through the binary path (GET/POST on app://) and
// through base64 text inside JSON, against `cp` of the same file. Then the same file through the
// editor's DesktopProjectBackend (readFileBlob / writeFile) running in the host's web view, on a
// bench-only page (backendPage/) built with the editor's Vite configuration and shown through the
// host's --dev-server switch, again against `cp`.
import { execFileSync } from 'node:child_process'
import crypto from 'node:crypto'
import fs from 'node:fs'
import path from 'node:path'
import { build } from 'vite'
import { repoRoot } from '../../tests/e2e/support/browser'
import { startDesktopHost } from '../../tests/e2e/support/desktopHost'
import { serveFolder } from '../../tests/e2e/support/staticServer'

const MB = 1024 * 1024
const size = 50 * MB
const step = (what: string) => process.env.BENCH_VERBOSE && console.error(new Date().toISOString(), what)
const rate = (seconds: number) => size / MB / seconds
const ratioRow = (label: string, seconds: number, cp: number) =>
  console.log(`  ${label.padEnd(40)} ${rate(seconds).toFixed(0).padStart(6)} MB/s   ${(rate(seconds) / cp).toFixed(3)}x cp`)

/** Seconds for the best of `rounds` copies of `source` by cp, each synced to disk. */
function timeCp(source: string, rounds: number): number {
  let best = Infinity
  for (let i = 0; i < rounds; i++) {
    const copy = `${source}.cp`
    const t0 = performance.now()
    execFileSync('cp', [source, copy])
    execFileSync('sync', ['-f', copy])
    best = Math.min(best, (performance.now() - t0) / 1000)
    fs.rmSync(copy)
  }
  return best
}

// The machine's load beside each run: on a shared machine the figures mean little without it.
const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim()
console.log(`load at start: ${uptime()}`)

const host = await startDesktopHost()
step('host started')
const { session } = host
await session.setScriptTimeout(600_000)

try {
  // Small calls: each figure is calls per second.
  const calls = await session.evaluate<Record<string, number>>(`
    const n = 2000
    const raw = window.webkit.messageHandlers.zarvokHost
    const rate = async (one) => {
      for (let i = 0; i < 50; i++) await one()
      const t0 = performance.now()
      for (let i = 0; i < n; i++) await one()
      return n / ((performance.now() - t0) / 1000)
    }
    const concurrent = async (one) => {
      const t0 = performance.now()
      await Promise.all(Array.from({ length: n }, one))
      return n / ((performance.now() - t0) / 1000)
    }
    const home = arguments[0]
    return {
      floor: await rate(() => raw.postMessage({}).catch(() => null)),
      floorConcurrent: await concurrent(() => raw.postMessage({}).catch(() => null)),
      tempDir: await rate(() => window.zarvokHost.invoke('path.tempDir')),
      exists: await rate(() => window.zarvokHost.invoke('fs.exists', { path: home })),
      existsConcurrent: await concurrent(() => window.zarvokHost.invoke('fs.exists', { path: home })),
    }`, [host.home])

  step('small calls measured')
  const source = path.join(host.home, 'source.bin')
  const bytes = crypto.randomBytes(size)
  fs.writeFileSync(source, bytes)
  fs.writeFileSync(path.join(host.home, 'source.b64'), bytes.toString('base64'))

  const cpSeconds = timeCp(source, 3)

  step('cp measured')
  // Each figure is seconds for the whole file, measured in the page.
  const transfer = await session.evaluate<Record<string, number>>(`
    const [home, size] = arguments
    const time = async (work) => { const t0 = performance.now(); await work(); return (performance.now() - t0) / 1000 }
    const check = (buffer) => { if (buffer.byteLength !== size) throw new Error('read ' + buffer.byteLength + ' bytes') }
    const data = new Uint8Array(size)
    for (let i = 0; i < size; i += 65536) crypto.getRandomValues(data.subarray(i, Math.min(size, i + 65536)))
    const toBase64 = (bytes) => {
      let text = ''
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000))
      return btoa(text)
    }
    const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0))
    return {
      binaryRead: await time(async () => check(await window.zarvokHost.readBytes(home + '/source.bin'))),
      binaryWrite: await time(() => window.zarvokHost.writeBytes(home + '/written.bin', data)),
      base64Read: await time(async () =>
        check(fromBase64(await window.zarvokHost.invoke('fs.readTextFile', { path: home + '/source.b64' })).buffer)),
      base64Write: await time(() =>
        window.zarvokHost.invoke('fs.writeTextFile', { path: home + '/written.b64', text: toBase64(data) })),
    }`, [host.home, size])
  if (fs.statSync(path.join(host.home, 'written.bin')).size !== size) throw new Error('binary write lost bytes')

  const cp = rate(cpSeconds)
  const row = (label: string, seconds: number) => ratioRow(label, seconds, cp)
  const perSecond = (label: string, value: number, floor: number) =>
    console.log(`  ${label.padEnd(40)} ${value.toFixed(0).padStart(6)} /s     ${(value / floor).toFixed(2)}x floor`)

  console.log('small bridge calls (floor: the bare message round trip, answered before any dispatch):')
  perSecond('floor, 2000 in a row', calls.floor, calls.floor)
  perSecond('path.tempDir (main thread), in a row', calls.tempDir, calls.floor)
  perSecond('fs.exists (task runtime), in a row', calls.exists, calls.floor)
  perSecond('floor, 2000 at once', calls.floorConcurrent, calls.floorConcurrent)
  perSecond('fs.exists, 2000 at once', calls.existsConcurrent, calls.floorConcurrent)
  console.log(`50 MB file (cp, page cache to disk, best of 3: ${cp.toFixed(0)} MB/s):`)
  row('read, binary (GET app://)', transfer.binaryRead)
  row('read, base64 in JSON (incl. decoding)', transfer.base64Read)
  row('write, binary (POST app://, atomic)', transfer.binaryWrite)
  row('write, base64 in JSON (incl. encoding)', transfer.base64Write)
  console.log(`  binary / base64: read ${(transfer.base64Read / transfer.binaryRead).toFixed(1)}x, write ${(transfer.base64Write / transfer.binaryWrite).toFixed(1)}x`)
} catch (e) {
  console.error(`bridge benchmark failed: ${e}\n--- driver and host output:\n${host.driver.log.join('')}`)
  process.exitCode = 1
} finally {
  await host.stop()
}

if (!process.exitCode) await benchDesktopBackend()

async function benchDesktopBackend(): Promise<void> {
  const rounds = 3
  const outDir = path.join(repoRoot, 'build/bench/backend-page')
  await build({
    configFile: path.join(repoRoot, 'editor/vite.config.ts'),
    root: path.join(repoRoot, 'scripts/bench/backendPage'),
    publicDir: false,
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  })
  step('backend page built')
  const page = await serveFolder(outDir)
  const host = await startDesktopHost({ args: ['--dev-server', page.url] })
  step('host started on the backend page')
  try {
    const { session } = host
    await session.setScriptTimeout(600_000)
    const folder = path.join(host.home, 'project')
    fs.mkdirSync(folder)
    const source = path.join(folder, 'source.bin')
    fs.writeFileSync(source, crypto.randomBytes(size))
    const cpSeconds = timeCp(source, rounds)
    step('cp measured')

    const times = await session.evaluate<Record<'read' | 'write' | 'url' | 'bridgeRead' | 'bridgeWrite', number>>(`
      for (let i = 0; i < 200 && !window.timeDesktopBackend; i++) await new Promise((r) => setTimeout(r, 50))
      if (!window.timeDesktopBackend) throw new Error('the bench page did not load: ' + document.title)
      return await window.timeDesktopBackend(...arguments)`, [folder, 'source.bin', size, rounds])
    for (const name of ['written-by-backend.bin', 'written-by-bridge.bin']) {
      if (fs.statSync(path.join(folder, name)).size !== size) throw new Error(`${name} lost bytes`)
    }

    const cp = rate(cpSeconds)
    console.log(`50 MB file through DesktopProjectBackend in the host's web view, best of ${rounds} (cp: ${cp.toFixed(0)} MB/s):`)
    ratioRow('readFileBlob', times.read, cp)
    ratioRow('getFileUrl, then fetch of the URL', times.url, cp)
    ratioRow('writeFile (Uint8Array)', times.write, cp)
    ratioRow('bare bridge readBytes, same page', times.bridgeRead, cp)
    ratioRow('bare bridge writeBytes, same page', times.bridgeWrite, cp)
    console.log(`  backend / bare bridge time: read ${(times.read / times.bridgeRead).toFixed(2)}x, write ${(times.write / times.bridgeWrite).toFixed(2)}x`)
  } catch (e) {
    console.error(`project backend benchmark failed: ${e}\n--- driver and host output:\n${host.driver.log.join('')}`)
    process.exitCode = 1
  } finally {
    await host.stop()
    await page.close()
    console.log(`load at end: ${uptime()}`)
  }
}
