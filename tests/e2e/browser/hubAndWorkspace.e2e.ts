// The hub and the workspace of the built editor in Chromium, on the browser's private storage: a
// project's whole life from the Blank Project template, archives in and out, windows that survive a
// reload, and the theme.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import JSZip from 'jszip'
import fs from 'node:fs'
import { closeProjectFromMenu, useServedEditor, storedProjects, readStoredJson } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

const projectCard = (page: Page, name: string) => page.locator(`[data-project="${name}"]`)

async function projectMenu(page: Page, name: string, item: string) {
  await projectCard(page, name).getByRole('button', { name: 'More options' }).click()
  await page.getByRole('menuitem', { name: item }).click()
}

async function createBlankProject(page: Page, name: string) {
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await expect.poll(() => dialog.getByRole('note').textContent()).toContain('stored within your browser')
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe(name)
}

test('a project from the Blank Project template: create, rename, export, delete, import, open', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await expect.poll(() => page.getByRole('tab', { selected: true }).textContent()).toContain('Templates')
  await screenshot(page, 'hub-templates-dark')

  // Names are checked before anything is created.
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByLabel('Project Name *').fill('My/Story')
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Name contains invalid characters')
  await dialog.getByRole('button', { name: 'Cancel' }).click()
  expect(await storedProjects(page)).toEqual([])

  await createBlankProject(page, 'Moonlit Tale')
  expect(await storedProjects(page)).toEqual(['Moonlit Tale'])
  const created = await readStoredJson(page, 'Moonlit Tale', 'project.json')
  expect(created).toMatchObject({ name: 'Moonlit Tale', 'story.textSpeed': 30, 'display.width': 1280 })
  expect(created.id).toMatch(/^[0-9a-f]{8}$/)
  expect(typeof created.created).toBe('number')

  await closeProjectFromMenu(page)
  await expect.poll(() => page.getByRole('tab', { selected: true }).textContent()).toContain('My Projects')
  await expect.poll(() => projectCard(page, 'Moonlit Tale').textContent()).toContain('Just now')
  await screenshot(page, 'hub-projects-dark')

  // Rename: the folder keeps its name, project.json takes the new one.
  await projectMenu(page, 'Moonlit Tale', 'Rename')
  const rename = page.getByRole('dialog', { name: 'Rename Project' })
  await rename.getByLabel('New Name *').fill('Starlit Tale')
  await rename.getByRole('button', { name: 'Rename' }).click()
  await projectCard(page, 'Starlit Tale').waitFor()
  expect(await storedProjects(page)).toEqual(['Moonlit Tale'])
  expect((await readStoredJson(page, 'Moonlit Tale', 'project.json')).name).toBe('Starlit Tale')

  // Export downloads "<name>.zarvok".
  const downloading = page.waitForEvent('download')
  await projectMenu(page, 'Starlit Tale', 'Export')
  const download = await downloading
  expect(download.suggestedFilename()).toBe('Starlit Tale.zarvok')
  const archive = fs.readFileSync((await download.path())!)
  const zip = await JSZip.loadAsync(archive)
  expect(JSON.parse(await zip.file('project.json')!.async('string')).name).toBe('Starlit Tale')
  expect(zip.file('assets/chapters/first_chapter.zvcp')).not.toBeNull()

  // Delete asks first, then removes the folder.
  await projectMenu(page, 'Starlit Tale', 'Delete')
  const confirm = page.getByRole('dialog', { name: 'Delete Project' })
  expect(await confirm.textContent()).toContain('Are you sure you want to delete Starlit Tale? This cannot be undone.')
  await confirm.getByRole('button', { name: 'Delete' }).click()
  await page.getByText('No projects yet').waitFor()
  expect(await storedProjects(page)).toEqual([])

  // An archive without anything under assets/ is refused and creates nothing.
  const noAssets = new JSZip()
  noAssets.file('project.json', JSON.stringify({ name: 'Hollow' }))
  await page.setInputFiles('[data-import-input]', {
    name: 'Hollow.zarvok',
    mimeType: 'application/zip',
    buffer: Buffer.from(await noAssets.generateAsync({ type: 'uint8array' })),
  })
  const refused = page.getByRole('dialog', { name: 'Import Failed' })
  await refused.waitFor()
  await refused.getByRole('button', { name: 'OK' }).click()
  expect(await storedProjects(page)).toEqual([])

  // The exported archive comes back as a project and opens.
  await page.setInputFiles('[data-import-input]', { name: 'Starlit Tale.zarvok', mimeType: 'application/zip', buffer: archive })
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Starlit Tale')
  expect(await storedProjects(page)).toEqual(['Starlit Tale'])

  expect(errors).toEqual([])
  await context.close()
})

test('open windows and bottom panels come back after a reload; the light theme applies at once and stays', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Window Test')
  await screenshot(page, 'workspace-dark')

  await page.getByRole('button', { name: 'Styles Manager' }).click()
  await page.getByRole('button', { name: 'Variables Manager' }).click()
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Project Settings' }).click()
  // The file browser is closed and the animation window opened from the workspace background.
  await page.locator('[data-workspace-background]').click({ button: 'right', position: { x: 1100, y: 300 } })
  await page.getByRole('menuitem', { name: 'Show Animation Window' }).click()
  await page.getByText('Animation Window', { exact: true }).waitFor()

  // Files open through the project state's `openFile` (the file browser arrives later).
  await page.evaluate(() => {
    const pinia = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
      .config.globalProperties.$pinia
    pinia._s.get('projectFiles').openFile(['assets', 'chapters', 'first_chapter.zvcp'])
  })
  const titles = () => page.locator('.zv-window-title').allTextContents()
  const expected = ['Chapter - first_chapter', 'Project Settings', 'Style Manager', 'Variables Manager']
  await expect.poll(async () => (await titles()).sort()).toEqual(expected)

  // A double-click on its header (after the first 600 ms) takes the opened-maximised chapter window back to its normal size.
  const chapter = page.locator('.zv-window', { hasText: 'Chapter - first_chapter' })
  expect(await chapter.evaluate((el) => el.classList.contains('maximised'))).toBe(true)
  await page.waitForTimeout(650)
  await chapter.locator('.zv-window-header').dblclick({ position: { x: 300, y: 10 } })
  await expect.poll(() => chapter.evaluate((el) => el.classList.contains('maximised'))).toBe(false)
  await screenshot(page, 'workspace-windows-dark')

  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Window Test')
  await expect.poll(async () => (await titles()).sort()).toEqual(expected)
  expect(await page.getByText('Animation Window', { exact: true }).count()).toBe(1)
  expect(await page.getByText('File Browser', { exact: true }).count()).toBe(1) // the floating button only

  // Light theme, at once and after a reload.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Theme' }).hover()
  await page.getByRole('menuitem', { name: 'Light' }).click()
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light')
  expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--primary-a10').trim())).toBe('#f50057')
  await screenshot(page, 'workspace-windows-light')
  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Window Test')
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light')
  await screenshot(page, 'workspace-light')

  await closeProjectFromMenu(page)
  await screenshot(page, 'hub-projects-light')
  await page.getByRole('tab', { name: 'Templates' }).click()
  await screenshot(page, 'hub-templates-light')
  expect(errors).toEqual([])
  await context.close()
})
