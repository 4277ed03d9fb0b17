// The Characters window of the workspace, in Chromium: entered beside the managers, it lists the
// project's character files wherever they lie, opens the character editor for the one clicked, and
// creates a character in its own folder the way the file browser does.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, createProjectFromTemplate, readStored, useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

const windowTitles = (page: Page) => page.locator('.zv-window-title').allTextContents()
const list = (page: Page) => page.locator('[data-test=character-list]')

test('the Characters entry lists the template’s characters and opens the one chosen in its editor', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createProjectFromTemplate(page, 'basic_template', 'Cast Tale', 60_000)

  await page.locator('.title-bar').getByRole('button', { name: 'Characters', exact: true }).click()
  await expect.poll(() => windowTitles(page)).toContain('Characters')
  const mira = list(page).locator('[data-test="character-Mira"]')
  await mira.waitFor()
  expect(await list(page).locator('.character__name').allTextContents()).toEqual(['Mira'])
  expect(await mira.locator('.character__key').textContent()).toBe('mira')
  expect(await mira.locator('.character__folder').textContent()).toBe('characters/Mira')
  await screenshot(page, 'character-list-template')

  await mira.click()
  await expect.poll(() => windowTitles(page)).toContain('Character - Mira')
  await expect.poll(() => page.locator('.zv-window [data-test="character-key"]').inputValue()).toBe('mira')

  // A new character from the list: its own folder, the file browser's naming, and its editor opened.
  await page.getByRole('dialog', { name: 'Character - Mira' }).locator('.zv-window-button.close').click()
  await list(page).locator('[data-test=character-new]').click()
  const prompt = page.locator('.zv-modal')
  await prompt.locator('input').fill('Mira')
  await prompt.getByRole('button', { name: 'Create', exact: true }).click()
  await prompt.getByText(/already exists/).waitFor()
  await prompt.locator('input').fill('Old Man')
  await prompt.getByRole('button', { name: 'Create', exact: true }).click()
  await expect.poll(() => windowTitles(page)).toContain('Character - Old Man')
  expect(JSON.parse((await readStored(page, 'Cast Tale', 'assets/characters/Old Man/Old Man.zvch'))!)).toMatchObject({ key: 'old_man', name: 'Old Man' })
  await expect.poll(() => list(page).locator('.character__name').allTextContents()).toEqual(['Mira', 'Old Man'])
  expect(errors).toEqual([])
  await context.close()
}, 120_000)

test('the project menu offers Characters too, and a project without any says how they appear', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Empty Cast')
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Characters', exact: true }).click()
  await list(page).locator('[data-test=character-list-empty]').waitFor()
  expect(await list(page).textContent()).toContain('No characters yet')
  expect(errors).toEqual([])
  await context.close()
}, 60_000)
