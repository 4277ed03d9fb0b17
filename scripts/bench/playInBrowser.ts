// Play in the built editor in Chromium, from the press of the title bar's button to the first scene
// of the game mounted, for a project made from the "Basic Template" template in browser storage:
// in the pop-up (the default preview mode) and in the embedded overlay. The baseline, in the same
// run and browser, is the very game Play built (taken from the preview cache) loaded straight from
// a static server in a tab, from navigation start to the same first scene.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import type { BrowserContext, Frame, Page } from 'playwright-core'
import { editorDist, launchChromium, newPage } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'
import { waitFor } from '../../tests/e2e/support/waitFor'
import {
  FIRST_SCENE_PROBE,
  PROJECT_NAME,
  RUNS,
  START_SCENE_ROOT,
  mountDelay,
  printRatio,
  printRows,
  summarise,
  type FirstSceneRecord,
  type Timing,
} from './playToFirstScene/firstScene'

if (!fs.existsSync(path.join(editorDist, 'index.html'))) throw new Error(`${editorDist} is missing: run make editor`)

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-play-'))
const gameDir = path.join(work, 'game')
fs.mkdirSync(gameDir)
const editorServer = await serveFolder(editorDist, { spa: true })
const gameServer = await serveFolder(gameDir)
const browser = await launchChromium()

type Probed = Window & { __zarvokFirstScene?: FirstSceneRecord; __playPressedAt?: number }

const readRecord = (page: Page | Frame) =>
  page.evaluate(() => (window as Probed).__zarvokFirstScene ?? null)

/** Polls a game page until its first scene is mounted (or the runtime said it is missing). */
async function finishedRecord(page: Page | Frame, where: string): Promise<FirstSceneRecord> {
  const record = await waitFor(
    async () => {
      const record = await readRecord(page)
      return record && (record.at !== null || record.missing !== null) ? record : null
    },
    `${where}: the first scene`,
    60_000,
  )
  return record!
}

async function openEditor(context: BrowserContext, page: Page): Promise<void> {
  // The probe goes into every game document before its scripts run: the preview pop-up, the
  // overlay's frame and the baseline's tab, never the editor itself.
  await context.addInitScript(`
    if (location.pathname.startsWith('/game-preview/') || location.origin === ${JSON.stringify(new URL(gameServer.url).origin)}) ${FIRST_SCENE_PROBE}`)
  await page.goto(editorServer.url)
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
}

async function createFromBasicTemplate(page: Page): Promise<void> {
  await page.getByRole('tab', { name: 'Templates' }).click()
  await page.locator('[data-template="basic_template"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(PROJECT_NAME)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await waitFor(async () => (await page.locator('.title-bar .project-name').textContent()) === PROJECT_NAME, 'the new project', 30_000)
}

/** Notes the moment of the click on Play in the editor page, before the button's own handler runs. */
async function watchPlayPresses(page: Page): Promise<void> {
  await page.evaluate(() => {
    window.addEventListener(
      'click',
      (e) => {
        if ((e.target as Element | null)?.closest?.('[data-testid="play-button"]')) (window as Probed).__playPressedAt = Date.now()
      },
      true,
    )
  })
}

const playButton = (page: Page) => page.getByTestId('play-button')

async function pressPlay(page: Page): Promise<number> {
  await waitFor(() => playButton(page).isEnabled(), 'the play button to be ready', 30_000)
  await page.evaluate(() => delete (window as Probed).__playPressedAt)
  await playButton(page).click()
  const pressedAt = await page.evaluate(() => (window as Probed).__playPressedAt)
  if (typeof pressedAt !== 'number') throw new Error('the click on Play was not seen')
  return pressedAt
}

async function playInPopup(page: Page): Promise<Timing> {
  const popupOpened = page.waitForEvent('popup')
  const pressedAt = await pressPlay(page)
  const popup = await popupOpened
  try {
    await waitFor(() => popup.url().endsWith('/game-preview/index.html'), 'the pop-up to show the game', 60_000)
    return mountDelay(await finishedRecord(popup, 'pop-up'), pressedAt, 'pop-up')
  } finally {
    await popup.close()
  }
}

async function playEmbedded(page: Page): Promise<Timing> {
  const pressedAt = await pressPlay(page)
  const frame = (await waitFor(
    () => page.frames().find((f) => f.url().endsWith('/game-preview/index.html')),
    'the overlay frame',
    60_000,
  ))!
  try {
    return mountDelay(await finishedRecord(frame, 'overlay'), pressedAt, 'overlay')
  } finally {
    await page.getByRole('button', { name: 'Close preview' }).click()
    await waitFor(async () => (await page.locator('.game-preview-backdrop').count()) === 0, 'the overlay to close')
  }
}

/** The game Play last built, as the preview worker serves it, written out as a plain folder. */
async function copyPreviewCache(page: Page, into: string): Promise<number> {
  const files = await page.evaluate(async () => {
    const cache = await caches.open('game-preview-active')
    const out: Array<{ url: string; base64: string }> = []
    for (const request of await cache.keys()) {
      const bytes = new Uint8Array(await (await cache.match(request))!.arrayBuffer())
      let text = ''
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
      out.push({ url: request.url, base64: btoa(text) })
    }
    return out
  })
  // The worker keys each file by its path against the editor's base and answers "game-preview/<path>".
  const prefix = editorServer.url
  for (const { url, base64 } of files) {
    if (!url.startsWith(prefix)) throw new Error(`unexpected preview cache entry ${url}`)
    const file = path.join(into, ...decodeURIComponent(url.slice(prefix.length)).split('/'))
    if (!file.startsWith(into + path.sep)) throw new Error(`preview cache entry outside the game: ${url}`)
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, Buffer.from(base64, 'base64'))
  }
  if (!fs.existsSync(path.join(into, 'index.html'))) throw new Error('the preview cache holds no index.html')
  return files.length
}

/** A blank tab sent to the game: from the navigation's start in that tab to the first scene. */
async function loadGameDirectly(context: BrowserContext): Promise<Timing> {
  const tab = await context.newPage()
  try {
    const startedAt = await tab.evaluate((url) => {
      const now = Date.now()
      setTimeout(() => (location.href = url))
      return now
    }, `${gameServer.url}index.html`)
    await waitFor(() => tab.url().startsWith(gameServer.url), 'the baseline tab to navigate')
    return mountDelay(await finishedRecord(tab, 'baseline'), startedAt, 'baseline')
  } finally {
    await tab.close()
  }
}

let pageErrors: string[] = []
try {
  const { context, page, errors } = await newPage(browser)
  pageErrors = errors
  await openEditor(context, page)
  await createFromBasicTemplate(page)
  await watchPlayPresses(page)

  // One untimed Play builds the game the baseline loads and brings every file into the caches.
  await playInPopup(page)
  const copied = await copyPreviewCache(page, gameDir)
  await loadGameDirectly(context)

  const popup: Timing[] = []
  const direct: Timing[] = []
  for (let i = 0; i < RUNS; i++) {
    popup.push(await playInPopup(page))
    direct.push(await loadGameDirectly(context))
  }

  // The other preview mode, read by the editor at start-up from its application settings.
  await page.evaluate(() => localStorage.setItem('app_settings_gamePreview_mode', '"embedded"'))
  await page.reload()
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
  await waitFor(async () => (await page.locator('.title-bar .project-name').textContent()) === PROJECT_NAME, 'the project to reopen', 30_000)
  await watchPlayPresses(page)
  await playEmbedded(page)
  const embedded: Timing[] = []
  for (let i = 0; i < RUNS; i++) embedded.push(await playEmbedded(page))

  const baseline = summarise('baseline', direct)
  const inPopup = summarise('Play, pop-up (default)', popup)
  const inOverlay = summarise('Play, embedded overlay', embedded)
  console.log(`Chromium: press Play to the first scene (${START_SCENE_ROOT}) mounted, project from "Basic Template",`)
  console.log(`${RUNS} runs each after one warm-up; the runs of Play and baseline alternate`)
  console.log(`baseline: the same ${copied} files Play built, loaded straight from a static server in a blank tab`)
  console.log(`(navigation start to first scene); every figure includes the game's own opening fade and hold`)
  printRows([inPopup, inOverlay, baseline])
  printRatio(inPopup, baseline)
  printRatio(inOverlay, baseline)
  if (pageErrors.length) console.log(`  page errors seen in the editor: ${pageErrors.join('; ')}`)
} catch (e) {
  console.error(`Play benchmark in Chromium failed: ${e instanceof Error ? e.stack : e}`)
  process.exitCode = 1
} finally {
  await browser.close()
  await editorServer.close()
  await gameServer.close()
  fs.rmSync(work, { recursive: true, force: true })
}
