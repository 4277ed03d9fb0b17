// The project settings window of the built editor in Chromium, on the browser's private storage:
// every tab, edits that stay in the form until Save, one write of project.json, and what comes back
// after a reload.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import fs from 'node:fs'
import JSZip from 'jszip'
import path from 'node:path'
import { createBlankProject, useServedEditor, readStoredJson, writeStored } from '../support/editorProject'
import { newPage, repoRoot, screenshot } from '../support/browser'
import { productVersion } from '../support/productVersion'

const editor = useServedEditor()

/** Writes files into a project folder of the private storage directly, as another program would. */
async function putFiles(page: Page, folder: string, files: Record<string, string>) {
  for (const [path, text] of Object.entries(files)) await writeStored(page, folder, path, text)
}

const sceneTemplate = JSON.parse(fs.readFileSync(path.join(repoRoot, 'file-defaults/scene.zvsc'), 'utf8'))

async function openSettingsFromMenu(page: Page) {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Project Settings' }).click()
  await settingsWindow(page).locator('[data-project-settings]').waitFor()
}

const settingsWindow = (page: Page) => page.locator('.zv-window', { hasText: 'Project Settings' })
const tab = (page: Page, name: string) => settingsWindow(page).getByRole('tab', { name, exact: true })

async function showTab(page: Page, name: string, shot: string) {
  await tab(page, name).click()
  await expect.poll(() => tab(page, name).getAttribute('aria-selected')).toBe('true')
  await page.mouse.move(5, 400) // no tooltip over the shot
  await screenshot(page, shot)
}

test('settings edited on every tab are written once on Save, survive a reload, show again and reach the next build', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Settings Test')
  const folder = 'Settings Test'
  await putFiles(page, folder, {
    'assets/scenes/Title Screen.zvsc': JSON.stringify({ ...sceneTemplate, name: 'Title Screen' }),
    'assets/scenes/Studio Logo.zvsc': JSON.stringify({ ...sceneTemplate, name: 'Studio Logo' }),
  })
  const createdJson = await readStoredJson(page, folder, 'project.json')

  await openSettingsFromMenu(page)
  const win = settingsWindow(page)
  await screenshot(page, 'project-settings-window')
  // Give the window room so that the shots show whole tabs.
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click() // the file browser
  await win.getByRole('button', { name: 'Maximise' }).click()
  const save = win.locator('[data-save-settings]')
  expect(await save.isDisabled()).toBe(true)
  expect(await win.getByRole('tab', { selected: true }).textContent()).toContain('Project')

  // The scenes arrived behind the editor's back: the index rebuild (after a confirmation) finds them.
  await tab(page, 'Debug').click()
  await win.getByRole('button', { name: 'Rebuild' }).click()
  const confirm = page.getByRole('dialog', { name: 'Rebuild File Metas' })
  await confirm.getByRole('button', { name: 'Rebuild' }).click()
  await expect.poll(() => win.getByRole('status').textContent()).toMatch(/Index rebuilt: \d+ files\./)
  await showTab(page, 'Debug', 'project-settings-debug')
  const metas = await readStoredJson(page, folder, 'file-metas.json')
  expect(Object.values(metas.assets).map((m: any) => m.path)).toEqual(
    expect.arrayContaining(['assets/scenes/Title Screen.zvsc', 'assets/scenes/Studio Logo.zvsc']),
  )

  // Project: name, a content warning inside its group, AI use.
  await tab(page, 'Project').click()
  await win.getByLabel('Project Name').fill('Settings Saga')
  await win.getByLabel('Author').fill('Ada Lovelace')
  await win.locator('[data-warning-group="violence"] summary').click()
  await win.getByRole('switch', { name: 'Strong Language' }).check()
  await win.getByRole('switch', { name: 'Mature Themes' }).check()
  expect(await save.isDisabled()).toBe(false)
  await showTab(page, 'Project', 'project-settings-project')

  // Display: a custom size.
  await tab(page, 'Display').click()
  await win.getByLabel('Reference Resolution').selectOption({ label: 'Custom' })
  await win.locator('[data-field="width"] input').fill('1600')
  await win.locator('[data-field="height"] input').fill('900')
  await win.locator('[data-field="height"] input').press('Enter')
  await showTab(page, 'Display', 'project-settings-display')

  // Build: start scene and the splash stack.
  await tab(page, 'Build').click()
  const startScene = win.getByLabel('Start Scene')
  expect(await startScene.locator('option').allTextContents()).toEqual(['Please Select', 'Studio Logo', 'Title Screen'])
  await startScene.selectOption('Title Screen')
  await win.getByRole('button', { name: 'Add Splash Screen' }).click()
  await win.locator('[data-splash-row="0"] select').selectOption('assets/scenes/Studio Logo.zvsc')
  await win.locator('[data-splash-row="0"] [data-field="seconds"] input').fill('3')
  await win.locator('[data-splash-row="0"] [data-field="seconds"] input').press('Enter')
  await win.getByRole('button', { name: 'Insert a built-in splash' }).click()
  await page.getByRole('menuitem', { name: 'Zarvok' }).click()
  await win.locator('[data-splash-row="1"]').waitFor()
  expect(await win.locator('[data-splash-row="1"]').textContent()).toContain('Zarvok (built-in)')
  await win.locator('[data-splash-row="1"]').getByRole('button', { name: 'Move up' }).click()
  expect(await win.locator('[data-splash-row="0"]').textContent()).toContain('Zarvok (built-in)')
  await showTab(page, 'Build', 'project-settings-build')

  await showTab(page, 'Story', 'project-settings-story')
  expect(await win.locator("#ps-ctrl-enter").inputValue()).toBe("\\n[AwaitClick()]\\n") // as the template stores it
  await showTab(page, 'Modules', 'project-settings-modules')

  // Nothing reached project.json before Save; Save writes it all at once.
  expect(await readStoredJson(page, folder, 'project.json')).toEqual(createdJson)
  await save.click()
  await expect.poll(() => save.isDisabled()).toBe(true)
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Settings Saga')
  expect(await win.locator('.footer').textContent()).toContain('All changes saved')

  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Settings Saga')
  const saved = await readStoredJson(page, folder, 'project.json')
  expect(saved).toMatchObject({
    name: 'Settings Saga',
    id: createdJson.id,
    'project.author': 'Ada Lovelace',
    'project.zarvokVersion': productVersion,
    'contentWarnings.matureThemes': true,
    'contentWarnings.violence.strongLanguage': true,
    'contentWarnings.violence.graphicViolence': false,
    'display.width': 1600,
    'display.height': 900,
    'build.startScene': 'Title Screen',
    'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, { path: 'assets/scenes/Studio Logo.zvsc', autoAdvanceSeconds: 3 }],
    'build.previousBuildNumber': [0, 0, 0],
  })

  // The window came back with the workspace, on the tab last shown, and reads what was saved.
  await settingsWindow(page).locator('[data-project-settings]').waitFor()
  expect(await tab(page, 'Modules').getAttribute('aria-selected')).toBe('true')
  await tab(page, 'Build').click()
  expect(await settingsWindow(page).getByLabel('Start Scene').inputValue()).toBe('Title Screen')
  await tab(page, 'Display').click()
  expect(await settingsWindow(page).getByLabel('Reference Resolution').inputValue()).toBe('custom')
  expect(await settingsWindow(page).locator('[data-save-settings]').isDisabled()).toBe(true)

  // Closing with unsaved changes asks first.
  await tab(page, 'Project').click()
  await settingsWindow(page).getByLabel('Author').fill('Someone Else')
  await settingsWindow(page).getByRole('button', { name: 'Close' }).first().click()
  const discard = page.getByRole('dialog', { name: 'Unsaved Changes' })
  await discard.getByRole('button', { name: 'Cancel' }).click()
  expect(await settingsWindow(page).count()).toBe(1)
  await settingsWindow(page).getByRole('button', { name: 'Close' }).first().click()
  await page.getByRole('dialog', { name: 'Unsaved Changes' }).getByRole('button', { name: 'Discard' }).click()
  await expect.poll(() => settingsWindow(page).count()).toBe(0)
  expect((await readStoredJson(page, folder, 'project.json'))['project.author']).toBe('Ada Lovelace')

  // The build panel's "Open Settings" shows the Build tab; a build carries what was saved.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Build', exact: true }).click()
  const panel = page.getByRole('dialog', { name: 'Build' })
  await panel.getByRole('button', { name: 'Open Settings' }).click()
  await settingsWindow(page).locator('[data-project-settings]').waitFor()
  expect(await tab(page, 'Build').getAttribute('aria-selected')).toBe('true')
  await screenshot(page, 'project-settings-from-build-panel')
  await settingsWindow(page).getByRole('button', { name: 'Close' }).first().click() // saved: closes without asking
  await expect.poll(() => settingsWindow(page).count()).toBe(0)
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=done]').waitFor({ timeout: 60_000 })
  const [download] = await Promise.all([page.waitForEvent('download'), panel.getByRole('button', { name: 'Download ZIP' }).click()])
  const zip = await JSZip.loadAsync(fs.readFileSync((await download.path())!))
  const text = (name: string) => zip.file(name)!.async('string')
  const meta = JSON.parse(await text('meta.json'))
  expect(meta.project).toMatchObject({ name: 'Settings Saga', author: 'Ada Lovelace', version: '1.0.0', zarvokVersion: productVersion, generativeAIUsed: false })
  expect(meta.contentWarnings).toMatchObject({ matureThemes: true, violence: { strongLanguage: true, graphicViolence: false } })
  expect(await text('index.html')).toContain('<title>Settings Saga</title>')
  expect((await text('style.css')).replace(/\s/g, '')).toContain('width:1600px')
  const sceneManager = await text('managers/sceneManager.js')
  expect(sceneManager).toMatch(/["']title_screen["']/)
  expect(sceneManager.indexOf('zarvok_splash')).toBeGreaterThan(-1)
  expect(sceneManager.indexOf('zarvok_splash')).toBeLessThan(sceneManager.indexOf('studio_logo'))
  expect(sceneManager).toMatch(/zarvok_splash["']?:4\b/)
  expect(sceneManager).toMatch(/studio_logo["']?:3\b/)

  // The light theme, for the record.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Theme' }).hover()
  await page.getByRole('menuitem', { name: 'Light' }).click()
  await openSettingsFromMenu(page)
  await showTab(page, 'Build', 'project-settings-build-light')

  expect(errors).toEqual([])
  await context.close()
})
