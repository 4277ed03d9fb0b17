// The loopback servers answer only requests that name them: the editor's own (make serve) and the
// desktop host's preview server. A page elsewhere that points its own name at 127.0.0.1 (DNS
// rebinding) sends that name in Host, and must get nothing.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { spawn, type ChildProcess } from 'node:child_process'
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { repoRoot } from '../support/browser'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'
import { freePort } from '../support/webdriver'

/** One raw request with exactly these Host header lines; the status of the answer. */
function statusFor(port: number, target: string, hostLines: string[]): Promise<number> {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1')
    let answer = ''
    socket.on('data', (d) => (answer += d))
    socket.on('error', reject)
    socket.on('end', () => resolve(Number(/^HTTP\/1\.[01] (\d{3})/.exec(answer)?.[1] ?? 0)))
    socket.write(`GET ${target} HTTP/1.1\r\n${hostLines.map((h) => `Host: ${h}\r\n`).join('')}Connection: close\r\n\r\n`)
  })
}

const hostCases = (port: number): Array<[string[], 'answered' | 'refused']> => [
  [[`127.0.0.1:${port}`], 'answered'],
  [[`localhost:${port}`], 'answered'],
  [[`rebound.example:${port}`], 'refused'],
  [[`127.0.0.1.nip.io:${port}`], 'refused'],
  [['127.0.0.1'], 'refused'],
  [[`127.0.0.1:${port + 1}`], 'refused'],
  [[], 'refused'],
  [[`127.0.0.1:${port}`, `rebound.example:${port}`], 'refused'],
]

describe('make serve', () => {
  let server: ChildProcess
  let port: number
  beforeAll(async () => {
    if (!fs.existsSync(path.join(repoRoot, 'build/editor-dist/index.html'))) throw new Error('no editor build: run make editor')
    port = await freePort()
    server = spawn(process.execPath, ['scripts/serve.mjs', '--port', String(port)], { cwd: repoRoot, stdio: ['ignore', 'pipe', 'pipe'] })
    let output = ''
    server.stdout!.on('data', (d) => (output += d))
    server.stderr!.on('data', (d) => (output += d))
    await waitFor(() => output.includes(`http://127.0.0.1:${port}/`), `serve.mjs to listen (${output})`, 30_000)
  })
  afterAll(() => {
    server?.kill()
  })

  test('answers only Host headers that name its own loopback address', async () => {
    for (const [hosts, outcome] of hostCases(port)) {
      const status = await statusFor(port, '/', hosts)
      if (outcome === 'answered') expect(status, hosts.join(', ')).toBe(200)
      // HTTP/1.1 without Host: Node's server answers that itself, before any handler runs.
      else if (hosts.length === 0) expect(status, 'no Host').toBe(400)
      else expect(status, hosts.join(', ')).toBe(421)
    }
  })
})

describe('the desktop preview server', () => {
  let host: DesktopHost
  beforeAll(async () => {
    host = await startDesktopHost()
  })
  afterAll(async () => {
    await host?.stop()
  })

  test('answers only Host headers that name its own loopback address', async () => {
    const game = path.join(host.home, 'game')
    fs.mkdirSync(game)
    fs.writeFileSync(path.join(game, 'index.html'), '<!doctype html><title>game</title>')
    const port = await host.session.evaluate<number>(
      `return await window.zarvokHost.invoke('start_game_preview', { gameDir: arguments[0] })`,
      [game],
    )
    for (const [hosts, outcome] of hostCases(port)) {
      expect(await statusFor(port, '/', hosts), hosts.join(', ') || 'no Host').toBe(outcome === 'answered' ? 200 : 421)
    }
  })
})
