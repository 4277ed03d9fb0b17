// The interface language in the built editor in Chromium: choosing "Deutsch" in the preferences turns
// every open window, the window titles and the project menu German at once, a reload keeps it, and the
// support reminder stays English because its texts are not translated.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

async function openChapter(page: Page) {
  await page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('projectFiles').openFile(['assets', 'chapters', 'first_chapter.zvcp'])
  })
  await page.locator('[data-test=chapter-canvas]').waitFor()
}

const windowTitles = (page: Page) => page.locator('.zv-window-title').allTextContents()

/** The project menu's entries, read while it is open. */
async function projectMenuEntries(page: Page, menuName: string): Promise<string[]> {
  await page.getByRole('button', { name: menuName }).click()
  const items = page.getByRole('menuitem')
  await items.first().waitFor()
  const labels = (await items.allTextContents()).map((s) => s.trim())
  await page.keyboard.press('Escape')
  return labels
}

/** Everything the test expects to read German once "Deutsch" is chosen. */
async function expectGerman(page: Page) {
  expect(await page.evaluate(() => document.documentElement.lang)).toBe('de')
  await expect.poll(() => windowTitles(page)).toEqual(expect.arrayContaining(['Kapitel - first_chapter', 'Einstellungen']))
  const prefs = page.locator('[data-window-id="preferences"]')
  expect((await prefs.getByRole('tab').allTextContents()).join(' ')).toMatch(/Sprache.*Über/)
  // The chapter editor: its node count, its add button and its minimap label.
  const chapter = page.locator('[data-test=chapter-canvas]')
  await expect.poll(() => page.getByText(/^\d+ Knoten$/).count()).toBeGreaterThan(0)
  expect(await chapter.getByRole('button', { name: 'Knoten hinzufügen' }).count()).toBe(1)
  const menu = await projectMenuEntries(page, 'Projektmenü')
  expect(menu).toEqual(expect.arrayContaining(['Dateimanager', 'Stilverwaltung', 'Projekteinstellungen', 'Einstellungen', 'Projekt schließen']))
  expect(menu).not.toContain('Close Project')
}

test('choosing Deutsch turns the open interface German at once, and a reload keeps it', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Sprachprobe')
  await openChapter(page)
  expect(await projectMenuEntries(page, 'Project menu')).toContain('Close Project')

  // The preferences open from the project menu; the language is chosen on its own tab.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Preferences' }).click()
  const prefs = page.locator('[data-window-id="preferences"]')
  await prefs.getByRole('tab', { name: /Language/ }).click()
  const select = prefs.locator('select.language')
  expect(await select.locator('option').allTextContents()).toContain('Deutsch')
  await select.selectOption({ label: 'Deutsch' })

  // No reload, no reopening: the windows that are open read German now.
  await expectGerman(page)
  expect(await prefs.locator('select.language').inputValue()).toBe('de')
  await screenshot(page, 'interface-language-de')

  await page.reload()
  await page.locator('[data-test=chapter-canvas]').waitFor()
  await expectGerman(page)

  // The support reminder keeps its English texts while everything around it is German.
  await page.getByRole('button', { name: 'Projektmenü' }).click()
  await page.getByRole('menuitem', { name: 'Projekteinstellungen' }).click()
  const settings = page.locator('[data-window-id="projectSettings"]')
  await settings.getByRole('tab', { name: /Debug/ }).click()
  await settings.getByRole('button', { name: 'Unterstützungshinweis zeigen' }).click()
  const reminder = page.getByRole('dialog', { name: 'Enjoying Project Zarvok?' })
  await reminder.waitFor()
  expect(await reminder.textContent()).toContain('Project Zarvok is free to use')
  await screenshot(page, 'interface-language-de-reminder')

  expect(errors).toEqual([])
  await context.close()
})
