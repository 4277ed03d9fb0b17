// The browser preview in Chromium: the editor's worker registered from a sub-path, a real game
// archive put through the real player, shown in the pop-up and in the overlay frame.

import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { editorDist, launchChromium, newPage, screenshot } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { mountedScenes } from '../support/gamePage'
import { buildPreviewHarness, previewGameArchive } from '../support/previewHarness'

let browser: Browser
let server: StaticServer
let gameArchive: string

beforeAll(async () => {
  // Served below /sub/, as an editor hosted on a sub-path of a site would be.
  server = await serveFolder(await buildPreviewHarness())
  gameArchive = await previewGameArchive()
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await server?.close()
})

interface Harness {
  workerRegistered: Promise<boolean>
  setGame(base64: string): void
  setMode(mode: 'popup' | 'embedded'): void
  status(): {
    isPlaying: boolean
    playError: string | null
    inline: { open: boolean; url: string; title: string; width: number; height: number }
    dialogs: { kind: string; title: string; message: string }[]
    builds: { startSceneOverride?: string; includeSplashScreens?: boolean }[]
  }
}

async function openHarness(): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const opened = await newPage(browser)
  await opened.page.goto(`${server.url}sub/`)
  await opened.page.waitForFunction(() => 'harness' in window)
  expect(await opened.page.evaluate(() => (window as unknown as { harness: Harness }).harness.workerRegistered)).toBe(true)
  await opened.page.evaluate((zip) => (window as unknown as { harness: Harness }).harness.setGame(zip), gameArchive)
  return opened
}

const status = (page: Page) => page.evaluate(() => (window as unknown as { harness: Harness }).harness.status())
const idle = (page: Page) => expect.poll(async () => (await status(page)).isPlaying, { timeout: 15_000 }).toBe(false)

describe('browser preview', () => {
  test('Play shows the game in the pop-up; the worker serves its files and answers 404 for others', async () => {
    const { context, page, errors } = await openHarness()
    const popupOpened = page.waitForEvent('popup')
    await page.click('#play')
    const popup = await popupOpened
    await expect.poll(() => popup.url(), { timeout: 15_000 }).toBe(`${server.url}sub/game-preview/index.html`)
    await expect.poll(() => mountedScenes(popup), { timeout: 15_000 }).toEqual(['title-container'])
    await idle(page)
    expect(await popup.title()).toBe('Preview Game')

    const answers = await popup.evaluate(async () => {
      const scene = await fetch('assets/scenes/title.js')
      const missing = await fetch('assets/images/none.png')
      return [scene.status, scene.headers.get('content-type'), missing.status, missing.headers.get('content-type'), await missing.text()]
    })
    expect(answers).toEqual([200, 'application/javascript', 404, 'text/plain', 'Game preview file not found: assets/images/none.png'])

    // The game plays: its button switches scenes.
    await popup.click('.scene-play')
    await expect.poll(() => mountedScenes(popup), { timeout: 10_000 }).toEqual(['gallery-container'])
    await screenshot(popup, 'game-preview-popup')

    const s = await status(page)
    expect(s.dialogs).toEqual([])
    expect(s.builds).toEqual([{ includeSplashScreens: false }])
    expect(errors).toEqual([])
    await context.close()
  })

  test('in embedded mode the overlay frame plays the game and closes on a backdrop click', async () => {
    const { context, page, errors } = await openHarness()
    await page.evaluate(() => (window as unknown as { harness: Harness }).harness.setMode('embedded'))
    let popups = 0
    page.on('popup', () => popups++)
    await page.click('#preview-current')
    await page.waitForSelector('.game-preview-box iframe')
    const frame = () => page.frames().find((f) => f.url().endsWith('/sub/game-preview/index.html'))
    await expect.poll(async () => (frame() ? mountedScenes(frame() as unknown as Page) : []), { timeout: 15_000 }).toEqual(['title-container'])
    await idle(page)

    const box = await page.locator('.game-preview-box').boundingBox()
    expect([box?.width, box?.height]).toEqual([800, 490])
    expect(await page.locator('.game-preview-title').textContent()).toBe('Harness Game')
    await screenshot(page, 'game-preview-embedded')

    await page.mouse.click(10, 10)
    await expect.poll(() => page.locator('.game-preview-backdrop').count()).toBe(0)
    expect((await status(page)).inline).toMatchObject({ open: false, url: '' })
    expect((await status(page)).builds).toEqual([{ startSceneOverride: 'Gallery', includeSplashScreens: false }])
    expect(popups).toBe(0)
    expect(errors).toEqual([])
    await context.close()
  })

  test('a pop-up the browser refuses ends in the pop-up message', async () => {
    const { context, page } = await openHarness()
    await page.evaluate(() => {
      window.open = () => null
    })
    await page.click('#play')
    await idle(page)
    const s = await status(page)
    expect(s.dialogs).toEqual([
      {
        kind: 'error',
        title: 'Preview Failed',
        message: 'Could not open the preview window - your browser may have blocked the popup. Allow popups for this page and try again.',
      },
    ])
    expect(s.playError).toBe(s.dialogs[0].message)
    await context.close()
  })
})

test('the built editor registers the preview worker at start-up and takes control of its page', async () => {
  const editor = await serveFolder(editorDist, { spa: true })
  const { context, page, errors } = await newPage(browser)
  try {
    await page.goto(editor.url)
    const worker = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready
      return { scope: registration.scope, script: registration.active?.scriptURL }
    })
    expect(worker).toEqual({ scope: editor.url, script: `${editor.url}game-preview-sw.js` })
    await expect.poll(() => page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true)
    const missing = await page.evaluate(async () => {
      const r = await fetch('game-preview/assets/scenes/intro.js')
      return [r.status, await r.text()]
    })
    expect(missing).toEqual([404, 'Game preview file not found: assets/scenes/intro.js'])
    expect(errors).toEqual([])
  } finally {
    await context.close()
    await editor.close()
  }
})
