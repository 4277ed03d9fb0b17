// --dev-server: the editor comes from a development server on this machine; the bridge must still be
// there before the page's first script, and the file bytes must cross origins.
import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import http from 'node:http'
import type { AddressInfo } from 'node:net'
import path from 'node:path'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'

function servePage(html: string): Promise<{ port: number; close(): void }> {
  const server = http.createServer((_, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end(html))
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ port: (server.address() as AddressInfo).port, close: () => server.close() }),
    ),
  )
}

let devServer: { port: number; close(): void }
let foreign: { port: number; close(): void }
let host: DesktopHost

beforeAll(async () => {
  // The first thing the page does is look for the bridge, as the editor's start-up will.
  devServer = await servePage(
    `<!doctype html><title>dev editor</title><script>window.bridgeAtFirstScript = typeof window.zarvokHost</script>`,
  )
  foreign = await servePage(
    `<!doctype html><title>elsewhere</title><script>window.bridgeAtFirstScript = typeof window.zarvokHost</script>`,
  )
  host = await startDesktopHost({ args: ['--dev-server', `http://127.0.0.1:${devServer.port}/`] })
})
afterAll(async () => {
  await host?.stop()
  devServer?.close()
  foreign?.close()
})

test('the bridge exists before the first page script and works across origins', async () => {
  const { session } = host
  expect(await session.title()).toBe('dev editor')
  expect(await session.execute(`return window.bridgeAtFirstScript`)).toBe('object')

  const file = path.join(host.home, 'from-dev.bin')
  await session.evaluate(
    `await window.zarvokHost.writeBytes(arguments[0], new Blob([new Uint8Array([1, 2, 3, 250])], { type: 'image/png' }))`,
    [file],
  )
  expect([...fs.readFileSync(file)]).toEqual([1, 2, 3, 250])
  expect(
    await session.evaluate(`return Array.from(new Uint8Array(await window.zarvokHost.readBytes(arguments[0])))`, [file]),
  ).toEqual([1, 2, 3, 250])
  expect(await session.evaluate(`return await window.zarvokHost.invoke('fs.exists', { path: arguments[0] })`, [file])).toBe(true)
})

test('a page from anywhere else gets no bridge, and the host ignores it', async () => {
  const { session } = host
  await session.navigate(`http://localhost:${foreign.port}/`)
  expect(await session.title()).toBe('elsewhere')
  expect(await session.execute(`return window.bridgeAtFirstScript`)).toBe('undefined')
  await expect(
    session.evaluate(
      `return await window.webkit.messageHandlers.zarvokHost.postMessage({ command: 'path.tempDir', args: {} })`,
    ),
  ).rejects.toThrow('the host bridge serves the editor only')
})
