// Play in the built editor on real projects in Chromium: the title bar's button saves, checks the
// scene scripts, builds in preview mode and shows the game through the preview worker.
import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'
import { previewProjectArchive, type SceneFixture } from '../support/previewProject'

const editor = useServedEditor()

async function openProject(page: Page, name: string, scenes: SceneFixture[], startScene: string) {
  await page.goto(editor.url)
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
  await page.setInputFiles('[data-import-input]', {
    name: `${name}.zarvok`,
    mimeType: 'application/zip',
    buffer: await previewProjectArchive(name, scenes, startScene),
  })
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe(name)
}

const playButton = (page: Page) => page.getByTestId('play-button')

test('Play builds the project and plays its start scene in the pop-up', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openProject(
    page,
    'Moon Tale',
    [
      { name: 'Title Screen', script: 'onStart(){ window.previewStarted = "title" },' },
      // sub-scenes are not checked before a preview; this one would fail only when loaded
      { name: 'Panel', script: 'onStart( {', subScene: true },
    ],
    'Title Screen',
  )
  const popupOpened = page.waitForEvent('popup')
  await playButton(page).click()
  const popup = await popupOpened
  await expect.poll(() => popup.url(), { timeout: 30_000 }).toBe(`${editor.url}game-preview/index.html`)
  await expect.poll(() => popup.evaluate(() => (window as unknown as { previewStarted?: string }).previewStarted), { timeout: 15_000 }).toBe('title')
  expect(await popup.evaluate(() => SceneManager.GetCurrentScene())).toBe('title_screen')
  expect(await popup.title()).toBe('Moon Tale')
  await expect.poll(() => playButton(page).textContent()).toBe('Play in editor')
  await screenshot(popup, 'play-in-editor-popup')
  expect(errors).toEqual([])
  await context.close()
})

test('a broken scene script stops Play with the validation dialog, and no pop-up stays open', async () => {
  const { context, page } = await newPage(editor.browser)
  await openProject(page, 'Broken Tale', [{ name: 'Intro', script: 'onStart(){\n  log("x"\n},' }], 'Intro')
  const popups: Page[] = []
  page.on('popup', (p) => popups.push(p))
  await playButton(page).click()
  const dialog = page.getByRole('dialog', { name: 'Scene Validation Failed' })
  await dialog.waitFor()
  expect(await dialog.textContent()).toContain('Intro: missing ) after argument list (line 3, column 1)')
  await expect.poll(() => popups.every((p) => p.isClosed())).toBe(true)
  await dialog.getByRole('button', { name: 'OK' }).click()
  await context.close()
})

test('without a start scene Play warns and opens the Build settings; embedded mode plays the open scene in the overlay', async () => {
  const { context, page } = await newPage(editor.browser)
  await openProject(page, 'Loose Ends', [{ name: 'Forest', script: 'onStart(){ window.previewStarted = "forest" },' }], '')
  await playButton(page).click()
  const warning = page.getByRole('dialog', { name: 'No Start Scene Set' })
  await warning.waitFor()
  expect(await warning.textContent()).toContain('Set a start scene in Project Settings → Build before you can play your project.')
  await warning.getByRole('button', { name: 'OK' }).click()
  await expect.poll(() => page.locator('.zv-window-title').allTextContents()).toContain('Project Settings')
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('editor') ?? '{}').projectSettingsTab)).toBe('build')

  // Preview Current with the scene open, shown in the overlay frame.
  await page.evaluate(() => {
    localStorage.setItem('app_settings_gamePreview_mode', '"embedded"')
    const pinia = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
      .config.globalProperties.$pinia
    pinia._s.get('appSettings').gamePreviewMode = 'embedded'
    pinia._s.get('projectFiles').openFile(['assets', 'scenes', 'Forest.zvsc'])
  })
  await page.getByTestId('preview-options').click()
  await page.getByRole('menuitem', { name: 'Preview Current' }).click()
  await page.waitForSelector('.game-preview-box iframe')
  const frame = () => page.frames().find((f) => f.url().endsWith('/game-preview/index.html'))
  await expect
    .poll(async () => frame()?.evaluate(() => (window as unknown as { previewStarted?: string }).previewStarted), { timeout: 30_000 })
    .toBe('forest')
  const box = await page.locator('.game-preview-box').boundingBox()
  expect([box?.width, box?.height]).toEqual([640, 400])
  await screenshot(page, 'play-in-editor-embedded')
  await page.getByRole('button', { name: 'Close preview' }).click()
  await expect.poll(() => page.locator('.game-preview-backdrop').count()).toBe(0)
  await context.close()
})
