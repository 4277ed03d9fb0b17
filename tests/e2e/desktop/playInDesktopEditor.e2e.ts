// Play in the real desktop editor on a project folder on disk: the title bar's button builds the
// project and shows it in the "game-preview" window served by the host; pressing it again replaces
// that window with one on a new port, and the host takes again only what changed: an unchanged
// asset is neither copied nor linked a second time.
import fs from 'node:fs'
import net from 'node:net'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { startDesktopHost, windowsTitled, type DesktopHost } from '../support/desktopHost'
import { previewProjectArchive } from '../support/previewProject'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let folder: string

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  folder = path.join(home, 'Documents', 'Moon Tale')
  const zip = await JSZip.loadAsync(await previewProjectArchive('Moon Tale', [{ name: 'Title Screen', script: 'onStart(){ window.previewStarted = "title" },' }], 'Title Screen'))
  for (const entry of Object.values(zip.files)) {
    const target = path.join(folder, entry.name)
    if (entry.dir) continue
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.writeFileSync(target, await entry.async('nodebuffer'))
  }
  // assets the build copies, beside the scenes
  const metasFile = path.join(folder, 'file-metas.json')
  const metas = JSON.parse(fs.readFileSync(metasFile, 'utf8'))
  for (const [i, name] of ['Moon.png', 'Tide.ogg'].entries()) {
    const file = path.join(folder, 'assets', 'media', name)
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, Buffer.alloc(200_000 + i, i + 1))
    metas.assets[`media-${i}`] = { path: `assets/media/${name}`, type: name.endsWith('.png') ? 'image' : 'audio', copyToBuild: true, props: {} }
  }
  fs.writeFileSync(metasFile, JSON.stringify(metas, null, 2))
  host = await startDesktopHost({ home })
})
afterAll(async () => {
  await host?.stop()
})

const accepts = (port: number) =>
  new Promise<boolean>((resolve) => {
    const socket = net.connect(port, '127.0.0.1')
    socket.once('connect', () => (socket.destroy(), resolve(true)))
    socket.once('error', () => resolve(false))
  })

test('Play opens the game in the "game-preview" window; a second Play replaces it on a new port', async () => {
  const { session } = host
  const main = await session.windowHandle()
  // The window keeps its default 800 x 600, the narrow layout, where Play is an icon button.
  // The editor reopens the last project at start-up.
  await session.execute(`localStorage.setItem('desktop_last_project_path', arguments[0])`, [folder])
  await session.navigate(await session.url())
  await waitFor(
    () => session.execute(`return document.querySelector('.title-bar .project-name')?.textContent === 'Moon Tale'`),
    'the project workspace',
    20_000,
  )

  async function play(): Promise<{ handle: string; port: number }> {
    const before = await session.windowHandles()
    await session.click(await session.find('[data-testid="play-button"]'))
    const handle = await waitFor(
      async () => (await session.windowHandles()).find((h) => h !== main && !before.includes(h)),
      'the preview window',
      60_000,
    )
    await session.switchToWindow(handle)
    try {
      await waitFor(() => session.execute(`return window.previewStarted === 'title'`), 'the start scene to run', 20_000)
      expect(await session.title()).toBe('Moon Tale')
      return { handle, port: Number(new URL(await session.url()).port) }
    } finally {
      await session.switchToWindow(main)
    }
  }

  const first = await play()
  const preview = path.join(await session.evaluate<string>(`return await window.zarvokHost.invoke('path.tempDir')`), 'zarvok-preview')
  expect(fs.readFileSync(path.join(preview, 'assets/scenes/title_screen.js'), 'utf8')).toContain('previewStarted')
  // the native window has the player's title and the project's display size
  expect(windowsTitled('Moon Tale')).toMatchObject([{ width: 640, height: 360 }])

  // Every file as the first Play left it: a write, a copy or a new link would change its inode or its
  // change time.
  const identity = (file: string) => {
    const stat = fs.statSync(file, { bigint: true })
    return `${stat.ino}:${stat.ctimeNs}`
  }
  const assets = ['assets/media/moon.png', 'assets/media/tide.ogg']
  const firstTime = Object.fromEntries(assets.map((a) => [a, identity(path.join(preview, a))]))

  // Whatever an earlier preview left in the folder does not outlive the next one.
  fs.writeFileSync(path.join(preview, 'stale.js'), 'old')
  await waitFor(() => session.execute(`return !document.querySelector('[data-testid="play-button"]').disabled`), 'the play button to be ready')
  const second = await play()
  expect(fs.existsSync(path.join(preview, 'stale.js'))).toBe(false)
  expect(Object.fromEntries(assets.map((a) => [a, identity(path.join(preview, a))]))).toEqual(firstTime)
  expect(fs.readFileSync(path.join(preview, 'assets/media/tide.ogg')).length).toBe(200_001)
  expect(second.port).not.toBe(first.port)
  expect(await accepts(first.port)).toBe(false)
  expect(await session.windowHandles()).toHaveLength(2)
  expect(await session.execute(`return document.querySelectorAll('[role=dialog]').length`)).toBe(0)
})
