// A shared scene script (.zvss) in the built editor in Chromium: made from a scene's inline script,
// edited in the script panel, saved to its own file, read back from that file when the scene is
// opened again, and run by the game in place of the inline script.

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

async function openScene(page: Page, name: string) {
  await withProjectStores(page, `async (project) => project.openFile(['assets', 'scenes', '${name}.zvsc'])`)
  await expect.poll(() => withProjectStores(page, `async () => {
    const app = document.querySelector('#app').__vue_app__
    return app.config.globalProperties.$pinia._s.get('sceneEdit').editingScenePath?.join('/')
  }`)).toBe(`assets/scenes/${name}.zvsc`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
}

test('a shared script made from the inline one is edited, saved to its file, read back on reopening, and played', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await openEditorWithBlankProject(page, editor.url, 'Shared Tale')
  await withProjectStores(page, `async (project) => {
    await project.createSceneFile(['assets', 'scenes', 'Title.zvsc'])
    await project.createSceneFile(['assets', 'scenes', 'Other.zvsc'])
    project.isFileManagerOpen = false
  }`)
  await openScene(page, 'Title')

  await addFromRootMenu(page, 'Button')
  await page.locator('[data-test=scene-inspector] [data-test=set-reference]').click()
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').fill('btn-play')
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').press('Enter')
  await page.locator('[data-test=scene-stage] [data-node-id="btn-play"]').waitFor()
  await page.locator('[data-test=scene-inspector] select[data-test=field-action]').selectOption('runAction')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').fill('onShared')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').press('Enter')

  // An inline handler first; the root's inspector then moves the inline script into a shared file.
  await page.locator('[data-test=scene-script-toggle]').click()
  await code(page).waitFor()
  await code(page).click()
  await page.keyboard.press('Control+a')
  await page.keyboard.press('Delete')
  await page.keyboard.insertText('onShared(e) {\n  window.sharedRan = (window.sharedRan || 0) + 1\n},')
  await page.locator('[data-test=scene-script-toggle]').click()
  await page.locator('[data-test=tree-row-root]').click()
  await page.locator('[data-test=scene-inspector]').getByRole('button', { name: 'Convert the inline script into a shared scene script' }).click()
  const prompt = page.locator('.zv-modal')
  expect(await prompt.getByRole('heading').textContent()).toBe('Convert to Scene Script')
  await prompt.locator('input').fill('shared logic')
  await prompt.getByRole('button', { name: 'Create', exact: true }).click()
  await expect.poll(() => readStored(page, 'Shared Tale', 'assets/scenes/shared logic.zvss')).toContain('onShared(e) {')

  // The script panel now edits the shared file's draft.
  await page.locator('[data-test=scene-script-toggle]').click()
  await code(page).waitFor()
  expect(await page.locator('[data-test=scene-script-source]').textContent()).toContain('assets/scenes/shared logic.zvss')
  await expect.poll(() => code(page).textContent()).toContain('window.sharedRan = (window.sharedRan || 0) + 1')
  await code(page).click()
  await page.keyboard.press('Control+a')
  await page.keyboard.press('Delete')
  await page.keyboard.insertText('onShared(e) {\n  window.sharedRan = (window.sharedRan || 0) + 1\n  this.dom.btn_play.style.backgroundColor = "rgb(0, 0, 255)"\n},')
  await expect.poll(() => page.locator('.cm-lintRange-error').count(), { timeout: 5000 }).toBe(0)
  await screenshot(page, 'shared-script-editing')
  // Not on disk until the scene is saved.
  expect(await readStored(page, 'Shared Tale', 'assets/scenes/shared logic.zvss')).not.toContain('backgroundColor')

  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  expect(await readStored(page, 'Shared Tale', 'assets/scenes/shared logic.zvss')).toContain('this.dom.btn_play.style.backgroundColor = "rgb(0, 0, 255)"')
  const scene = JSON.parse((await readStored(page, 'Shared Tale', 'assets/scenes/Title.zvsc'))!)
  expect(scene.root.props.scriptRef).toBe('assets/scenes/shared logic.zvss')
  expect(scene.root.props.script).toBe('')

  // Another scene in the window, then this one again: the script comes from its file.
  await page.locator('[data-test=scene-script-toggle]').click()
  await openScene(page, 'Other')
  await openScene(page, 'Title')
  await page.locator('[data-test=scene-script-toggle]').click()
  await code(page).waitFor()
  await expect.poll(() => code(page).textContent()).toContain('this.dom.btn_play.style.backgroundColor')

  await withProjectStores(page, `async (project) => project.writeProjectSetting('build.startScene', 'Title')`)
  const popupOpened = page.waitForEvent('popup')
  await page.getByTestId('play-button').click()
  const game = await popupOpened
  await expect.poll(() => game.url(), { timeout: 30_000 }).toContain('game-preview/index.html')
  const button = game.locator('.scene-btn-play')
  await button.waitFor({ timeout: 20_000 })
  await button.click()
  await expect.poll(() => game.evaluate(() => (window as unknown as { sharedRan?: number }).sharedRan)).toBe(1)
  expect(await button.evaluate((el) => (el as HTMLElement).style.backgroundColor)).toBe('rgb(0, 0, 255)')
  expect(errors).toEqual([])
  await context.close()
})
