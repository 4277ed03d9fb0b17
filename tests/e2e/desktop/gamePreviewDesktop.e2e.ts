// The desktop preview inside the real host: the preview harness page runs as the editor (from a
// development server, so the bridge is there), and its Play button goes through the desktop player:
// files written to the temporary folder, served by the host's preview server, shown in the
// "game-preview" window.
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { startDesktopHost, screenshotWindow, windowsTitled, type DesktopHost } from '../support/desktopHost'
import { buildPreviewHarness, previewGameArchive } from '../support/previewHarness'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { waitFor } from '../support/waitFor'

let server: StaticServer
let host: DesktopHost
let archive: string

beforeAll(async () => {
  server = await serveFolder(await buildPreviewHarness())
  archive = await previewGameArchive('Desktop Game')
  host = await startDesktopHost({ args: ['--dev-server', `${server.url}sub/`] })
})
afterAll(async () => {
  await host?.stop()
  await server?.close()
})

const accepts = (port: number) =>
  new Promise<boolean>((resolve) => {
    const socket = net.connect(port, '127.0.0.1')
    socket.once('connect', () => (socket.destroy(), resolve(true)))
    socket.once('error', () => resolve(false))
  })

interface Status {
  isPlaying: boolean
  playError: string | null
  dialogs: { title: string; message: string }[]
}

test('Play shows the game in the "game-preview" window; a second Play replaces it on a new port', async () => {
  const { session } = host
  await waitFor(() => session.execute(`return 'harness' in window`), 'the harness page')
  await session.execute(`window.harness.setGame(arguments[0])`, [archive])
  const status = () => session.execute<Status>(`return window.harness.status()`)
  const main = await session.windowHandle()
  const folder = path.join(await session.evaluate<string>(`return await window.zarvokHost.invoke('path.tempDir')`), 'zarvok-preview')

  async function playAndFind(): Promise<{ handle: string; port: number }> {
    const before = await session.windowHandles()
    await session.click(await session.find('#play'))
    await waitFor(async () => !(await status()).isPlaying, 'the preview to be prepared', 30_000)
    expect((await status()).dialogs).toEqual([])
    const handle = await waitFor(
      async () => (await session.windowHandles()).find((h) => h !== main && !before.includes(h)),
      'the preview window',
    )
    await session.switchToWindow(handle)
    try {
      const url = await waitFor(async () => {
        const u = await session.url()
        return u.startsWith('http://127.0.0.1:') ? u : null
      }, 'the game page')
      await waitFor(
        () => session.execute(`return Array.from(document.querySelectorAll('#scene-container > *')).map((e) => e.className).join()`).then((c) => c === 'title-container'),
        'the start scene to mount',
        15_000,
      )
      expect(await session.title()).toBe('Desktop Game')
      expect(await session.execute(`return typeof window.zarvokHost`)).toBe('undefined')
      return { handle, port: Number(new URL(url).port) }
    } finally {
      await session.switchToWindow(main)
    }
  }

  const first = await playAndFind()
  expect(fs.readFileSync(path.join(folder, 'assets/scenes/title.js'), 'utf8')).toContain('window.scenes.title')
  expect(await accepts(first.port)).toBe(true)
  // the native window carries the player's title: the project name
  const [window] = windowsTitled('Harness Game')
  expect(window).toMatchObject({ width: 800, height: 450 })
  await screenshotWindow(window.id, 'desktop-game-preview')

  // Whatever an earlier preview left in the folder does not outlive the next one.
  fs.writeFileSync(path.join(folder, 'stale.js'), 'old')
  const second = await playAndFind()
  expect(second.port).not.toBe(first.port)
  expect(await session.windowHandles()).toEqual(expect.arrayContaining([main, second.handle]))
  expect(await session.windowHandles()).toHaveLength(2)
  expect(await accepts(first.port)).toBe(false)
  expect(fs.existsSync(path.join(folder, 'stale.js'))).toBe(false)
})
