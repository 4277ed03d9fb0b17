// The node editor marks problems in the text as the author types: typing a block that is never
// closed shows the mark under it, and the message with its code on hovering it.

import { expect, test } from 'vitest'
import { createBlankProject, useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

test('typing an unclosed block marks it, with the message and its code', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Problem Tale')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await page.evaluate((path) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('projectFiles').openFile(path)
  }, ['assets', 'chapters', 'first_chapter.zvcp'])
  await page.locator('[data-node-id="start"] .card').dblclick()
  const win = page.locator('[data-test=node-editor-window]')
  const text = win.locator('.cm-content')
  await text.waitFor()
  // the passage as the template gives it has no problem
  await page.waitForTimeout(600)
  expect(await win.locator('.cm-lintRange').count()).toBe(0)

  await text.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(' {print($gold)')
  const mark = win.locator('.cm-lintRange-error')
  await mark.first().waitFor()
  expect(await mark.first().textContent()).toBe('{')

  await mark.first().hover()
  const tooltip = page.locator('.cm-tooltip-lint')
  await tooltip.waitFor()
  expect(await tooltip.textContent()).toContain('ZV1001: Block never closed with "}": the game drops the rest of the node ("{print($gold)").')
  await screenshot(page, 'node-editor-unclosed-block')

  // closing the block takes the mark away
  await text.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type('}')
  await expect.poll(() => win.locator('.cm-lintRange-error').count(), { timeout: 5000 }).toBe(0)
  expect(errors).toEqual([])
  await context.close()
})
