// The scene script editor in the built editor in Chromium: a handler written in the script panel
// (with the API completion and the syntax diagnostic on the way), bound to a button in the inspector,
// and run by clicking that button in the played game.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, readStored, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

async function addFromRootMenu(page: Page, label: string) {
  await page.locator('[data-test=tree-row-root]').click({ button: 'right' })
  await page.locator('.zv-menu-item', { hasText: 'Add Object' }).first().hover()
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${label}\\s*$`) }).first().click()
}

const code = (page: Page) => page.locator('[data-test=scene-script-editor] .cm-content')
const completions = (page: Page) => page.locator('.cm-tooltip-autocomplete li').allTextContents()

test('a handler written in the script editor and bound to a button runs when the button is clicked in the game', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await openEditorWithBlankProject(page, editor.url, 'Script Tale')
  await withProjectStores(page, `async (project) => {
    await project.createSceneFile(['assets', 'scenes', 'Title.zvsc'])
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'Title.zvsc'])
  }`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
  await addFromRootMenu(page, 'Button')
  // Give the button a reference ID, so the script reaches it as this.dom.btn_play.
  await page.locator('[data-test=scene-inspector] [data-test=set-reference]').click()
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').fill('btn-play')
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').press('Enter')
  const buttonId = 'btn-play'
  await page.locator(`[data-test=scene-stage] [data-node-id="${buttonId}"]`).waitFor()

  // The script panel replaces the canvas and starts from the default text.
  await page.locator('[data-test=scene-script-toggle]').click()
  await code(page).waitFor()
  expect(await code(page).textContent()).toContain('// Called when scene is ready')
  expect(await page.locator('[data-test=scene-stage]').isVisible()).toBe(false)

  // Completion: the API after a plain word, the scene's node keys after "this.dom.".
  await code(page).click()
  await page.keyboard.press('Control+End')
  await page.keyboard.press('Enter')
  await page.keyboard.type('SceneManager.Sw')
  await expect.poll(() => completions(page)).toEqual([expect.stringContaining('SceneManager.SwitchScene')])
  await page.keyboard.press('Escape')
  await page.keyboard.press('Control+a')
  await page.keyboard.press('Delete')

  // A broken script gets one error half a second after typing stops, and is kept as typed.
  await page.keyboard.insertText('onPlay(e) {\n  if (true) {\n},')
  await expect.poll(() => page.locator('.cm-lintRange-error').count(), { timeout: 5000 }).toBe(1)
  await screenshot(page, 'scene-script-error')

  await page.keyboard.press('Control+a')
  await page.keyboard.press('Delete')
  await page.keyboard.insertText('onPlay(e) {\n  window.clicks = (window.clicks || 0) + 1\n  ')
  await page.keyboard.type('this.dom.')
  await expect.poll(() => completions(page)).toEqual(['this.dom.btn_playDOM node ref'])
  // Its details link to the scene reference page, which the editor serves.
  expect(await page.locator('.cm-completionInfo a').getAttribute('href')).toBe('/scene-reference.html#dom')
  expect((await page.request.get(`${editor.url}scene-reference.html`)).ok()).toBe(true)
  await screenshot(page, 'scene-script-completion')
  await page.keyboard.press('Escape')
  await page.keyboard.press('Control+a')
  await page.keyboard.press('Delete')
  await page.keyboard.insertText('onPlay(e) {\n  window.clicks = (window.clicks || 0) + 1\n  this.dom.btn_play.style.backgroundColor = "rgb(0, 128, 0)"\n},')
  await expect.poll(() => page.locator('.cm-lintRange-error').count(), { timeout: 5000 }).toBe(0)
  await screenshot(page, 'scene-script-dark')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'light')`)
  await screenshot(page, 'scene-script-light')
  await page.setViewportSize({ width: 900, height: 700 })
  await screenshot(page, 'scene-script-narrow')
  await page.setViewportSize({ width: 1440, height: 900 })
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'dark')`)

  // Bind it to the button in the inspector: the handler exists, so no "add" button is offered.
  await page.locator('[data-test=scene-script-toggle]').click()
  await page.locator('[data-test=tree-row]', { hasText: 'button' }).click()
  await page.locator('[data-test=scene-inspector] select[data-test=field-action]').selectOption('runAction')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').fill('onPlay')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').press('Enter')
  expect(await page.locator('[data-test=scene-inspector] .add-handler').count()).toBe(0)

  // A name not in the script offers to add it; adding opens the script with the new handler at its end.
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').fill('onOther')
  await page.locator('[data-test=scene-inspector] .add-handler').click()
  await code(page).waitFor()
  await expect.poll(() => code(page).textContent()).toContain('onOther(e) {')
  expect((await code(page).textContent())!.indexOf('onOther')).toBeGreaterThan((await code(page).textContent())!.indexOf('onPlay'))
  await page.locator('[data-test=scene-script-toggle]').click()
  await page.locator('[data-test=tree-row]', { hasText: 'button' }).click()
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').fill('onPlay')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').press('Enter')

  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  const saved = JSON.parse((await readStored(page, 'Script Tale', 'assets/scenes/Title.zvsc'))!)
  expect(saved.root.props.script).toContain('this.dom.btn_play.style.backgroundColor = "rgb(0, 128, 0)"')

  // Play, click the button in the game, and see the handler's effect.
  await withProjectStores(page, `async (project) => project.writeProjectSetting('build.startScene', 'Title')`)
  const popupOpened = page.waitForEvent('popup')
  await page.getByTestId('play-button').click()
  const game = await popupOpened
  await expect.poll(() => game.url(), { timeout: 30_000 }).toContain('game-preview/index.html')
  const button = game.locator('.scene-' + buttonId)
  await button.waitFor({ timeout: 20_000 })
  await button.click()
  await expect.poll(() => game.evaluate(() => (window as unknown as { clicks?: number }).clicks)).toBe(1)
  expect(await button.evaluate((el) => (el as HTMLElement).style.backgroundColor)).toBe('rgb(0, 128, 0)')
  await screenshot(game, 'scene-script-played')
  expect(errors).toEqual([])
  await context.close()
})
