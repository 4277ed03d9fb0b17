// The file browser of the built editor in Chromium, driven as an author would, against a Blank Project
// in the browser's private storage: typed files, folders, uploads with thumbnails, moves by dragging,
// renames, duplicates and deletes, each checked in the stored files and in file-metas.json.

import { expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { createBlankProject, useServedEditor, readStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

const PROJECT = 'Files Test'
// A 16×16 orange PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAABAAAAAQAQMAAAAlPW0iAAAAA1BMVEXZijoiQpoWAAAADElEQVQI12NgIA0AAAAwAAHHqoWOAAAAAElFTkSuQmCC', 'base64')

/** A stored file of the project as text, or null when it does not exist. */
const stored = (page: Page, path: string): Promise<string | null> => readStored(page, PROJECT, path)

type Meta = { path: string; type: string; copyToBuild: boolean; props: Record<string, unknown> }

async function metas(page: Page): Promise<Record<string, Meta>> {
  return (JSON.parse((await stored(page, 'file-metas.json')) ?? '{}') as { assets: Record<string, Meta> }).assets
}

async function metaIdOf(page: Page, path: string): Promise<string | undefined> {
  return Object.entries(await metas(page)).find(([, m]) => m.path === path)?.[0]
}

async function openWithBlankProject(page: Page) {
  await page.goto(editor.url)
  await createBlankProject(page, PROJECT)
}

const area = (page: Page) => page.locator('[data-file-area]')
const entry = (page: Page, path: string) => page.locator(`[data-entry-id="${path}"]`)
const treeRow = (page: Page, path: string) => page.locator(`[data-tree-path="${path}"]`)
const menuItem = (page: Page, label: string) => page.getByRole('menuitem', { name: label, exact: true })
const footer = (page: Page) => page.locator('[data-file-manager-footer]').textContent()
const windowTitles = (page: Page) => page.locator('.zv-window-title').allTextContents()

async function areaMenu(page: Page, ...path: string[]) {
  // the lower right corner of the file area is empty space in these small folders
  const box = (await area(page).boundingBox())!
  await area(page).click({ button: 'right', position: { x: box.width - 20, y: box.height - 20 } })
  for (const label of path.slice(0, -1)) await menuItem(page, label).hover()
  await menuItem(page, path[path.length - 1]).click()
}

async function entryMenu(target: Locator, label: string) {
  await target.click({ button: 'right' })
  await menuItem(target.page(), label).click()
}

/** Answers the open prompt; returns the dialog so that a refusal can be read. */
async function answer(page: Page, text: string, button: string): Promise<Locator> {
  const dialog = page.locator('.zv-modal')
  await dialog.locator('input').fill(text)
  await dialog.getByRole('button', { name: button, exact: true }).click()
  return dialog
}

async function openFolder(page: Page, path: string) {
  await entry(page, path).dblclick()
  await expect.poll(() => page.locator('.crumb.is-current').textContent()).toBe(path.split('/').at(-1))
}

async function closeWindows(page: Page) {
  for (const close of await page.locator('.zv-window-button.close').all()) await close.click()
  await expect.poll(() => windowTitles(page)).toEqual([])
}

test('typed files and folders are created from the panel, indexed, and open in their editors', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openWithBlankProject(page)
  await area(page).waitFor()
  await entry(page, 'assets/chapters').waitFor()
  // the tree opens "assets" by itself; folders come first in the listing
  await treeRow(page, 'assets/scenes').waitFor()
  await screenshot(page, 'file-manager-dark')

  // A chapter: an empty name is refused with its own message, "intro" becomes intro.zvcp and opens.
  await openFolder(page, 'assets/chapters')
  await areaMenu(page, 'Create', 'Chapter File')
  const prompt = page.locator('.zv-modal')
  expect(await prompt.getByRole('heading').textContent()).toBe('New Chapter File')
  expect(await prompt.locator('input').inputValue()).toBe('untitled')
  await answer(page, '  ', 'Create')
  expect(await prompt.getByRole('alert').textContent()).toBe('Name cannot be empty')
  await answer(page, 'first_chapter.zvcp', 'Create')
  expect(await prompt.getByRole('alert').textContent()).toBe('"first_chapter.zvcp" already exists in this folder')
  await answer(page, 'intro', 'Create')
  await expect.poll(() => windowTitles(page)).toEqual(['Chapter - intro'])
  await entry(page, 'assets/chapters/intro.zvcp').waitFor()
  expect(JSON.parse((await stored(page, 'assets/chapters/intro.zvcp'))!)).toMatchObject({ name: 'intro' })
  expect(Object.values(await metas(page))).toContainEqual({ path: 'assets/chapters/intro.zvcp', type: 'chapter', copyToBuild: true, props: {} })
  await closeWindows(page)

  // A scene, reached through the tree.
  await treeRow(page, 'assets/scenes').getByRole('button', { name: 'scenes' }).last().click()
  await expect.poll(() => page.locator('.crumb.is-current').textContent()).toBe('scenes')
  await areaMenu(page, 'Create', 'Scene File')
  await answer(page, 'Title Screen', 'Create')
  await entry(page, 'assets/scenes/Title Screen.zvsc').waitFor()
  expect(JSON.parse((await stored(page, 'assets/scenes/Title Screen.zvsc'))!)).toMatchObject({ name: 'Title Screen', root: { w: 1280, h: 720 } })
  expect((await metas(page))[(await metaIdOf(page, 'assets/scenes/Title Screen.zvsc'))!].type).toBe('scene')
  await closeWindows(page)

  // A character; back and forward move along the history.
  await page.getByRole('button', { name: 'Back', exact: true }).click()
  await expect.poll(() => page.locator('.crumb.is-current').textContent()).toBe('chapters')
  await page.getByRole('button', { name: 'Forward', exact: true }).click()
  await expect.poll(() => page.locator('.crumb.is-current').textContent()).toBe('scenes')
  await page.locator('.crumb', { hasText: 'assets' }).click()
  await openFolder(page, 'assets/characters')
  await areaMenu(page, 'Create', 'Character File')
  await answer(page, 'Old Man', 'Create')
  await expect.poll(() => windowTitles(page)).toEqual(['Character - Old Man'])
  expect(JSON.parse((await stored(page, 'assets/characters/Old Man.zvch'))!)).toMatchObject({ key: 'old_man', name: 'Old Man' })
  expect((await metas(page))[(await metaIdOf(page, 'assets/characters/Old Man.zvch'))!].type).toBe('character')

  // Double-clicking the character opens its editor again.
  await closeWindows(page)
  await entry(page, 'assets/characters/Old Man.zvch').dblclick()
  await expect.poll(() => windowTitles(page)).toEqual(['Character - Old Man'])
  await expect.poll(() => page.locator('.zv-window [data-test="character-key"]').inputValue()).toBe('old_man')
  await closeWindows(page)

  // The current folder survives a reload.
  await page.reload()
  await entry(page, 'assets/characters/Old Man.zvch').waitFor()
  expect(await page.locator('.crumb.is-current').textContent()).toBe('characters')
  expect(await footer(page)).toBe('1 item')

  expect(errors).toEqual([])
  await context.close()
})

test('upload, thumbnails, moving by drag, rename, duplicate and delete keep file-metas.json in step', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openWithBlankProject(page)
  await openFolder(page, 'assets/images')

  // A folder, then a picture uploaded through the file picker shows as a thumbnail.
  await areaMenu(page, 'Create', 'Folder')
  expect(await page.locator('.zv-modal input').inputValue()).toBe('New Folder')
  await answer(page, 'Backgrounds', 'Create')
  await entry(page, 'assets/images/Backgrounds').waitFor()
  await treeRow(page, 'assets/images').locator('.toggle').click()
  await treeRow(page, 'assets/images/Backgrounds').waitFor()
  await page.setInputFiles('[data-upload-input]', { name: 'hero.png', mimeType: 'image/png', buffer: PNG })
  const hero = entry(page, 'assets/images/hero.png')
  await expect.poll(() => hero.locator('img[data-thumbnail]').getAttribute('src')).toMatch(/^blob:/)
  const heroId = await metaIdOf(page, 'assets/images/hero.png')
  // Dragging it towards an editor carries its path and the marker of its kind.
  const dragData = await hero.evaluate((el) => {
    const data = new DataTransfer()
    el.dispatchEvent(new DragEvent('dragstart', { dataTransfer: data, bubbles: true }))
    el.dispatchEvent(new DragEvent('dragend', { dataTransfer: data, bubbles: true }))
    return { types: [...data.types], text: data.getData('text/plain') }
  })
  expect(dragData).toEqual({ types: ['text/plain', 'application/x-zarvok-image'], text: 'assets/images/hero.png' })
  expect((await metas(page))[heroId!]).toMatchObject({ type: 'image', copyToBuild: true })

  // Files dropped from the desktop land in the current folder.
  await area(page).evaluate((el) => {
    const data = new DataTransfer()
    data.items.add(new File(['hello'], 'notes.txt', { type: 'text/plain' }))
    el.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }))
    el.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }))
  })
  await entry(page, 'assets/images/notes.txt').waitFor()
  expect(await stored(page, 'assets/images/notes.txt')).toBe('hello')
  expect((await metas(page))[(await metaIdOf(page, 'assets/images/notes.txt'))!]).toMatchObject({ type: 'other', copyToBuild: false })

  // Box selection, then the list view.
  await page.keyboard.press('Escape')
  const box = (await area(page).boundingBox())!
  await page.mouse.move(box.x + box.width - 10, box.y + box.height - 10)
  await page.mouse.down()
  await page.mouse.move(box.x + 5, box.y + 5, { steps: 5 })
  await page.mouse.up()
  expect(await footer(page)).toBe('3 items · 3 selected')
  await page.getByRole('button', { name: 'List view' }).click()
  await screenshot(page, 'file-manager-list-dark')
  await page.getByRole('button', { name: 'Grid view' }).click()

  // Dragging the picture onto the folder moves it; its index entry keeps its id.
  await hero.click()
  await hero.dragTo(entry(page, 'assets/images/Backgrounds'))
  await expect.poll(() => hero.count()).toBe(0)
  expect(await stored(page, 'assets/images/Backgrounds/hero.png')).not.toBeNull()
  expect(await stored(page, 'assets/images/hero.png')).toBeNull()
  expect((await metas(page))[heroId!].path).toBe('assets/images/Backgrounds/hero.png')

  // Rename, with the name prefilled and checked.
  await openFolder(page, 'assets/images/Backgrounds')
  await entryMenu(entry(page, 'assets/images/Backgrounds/hero.png'), 'Rename')
  expect(await page.locator('.zv-modal input').inputValue()).toBe('hero.png')
  expect(await (await answer(page, '', 'Rename')).getByRole('alert').textContent()).toBe('Name cannot be empty')
  await answer(page, 'sky.png', 'Rename')
  await entry(page, 'assets/images/Backgrounds/sky.png').waitFor()
  expect((await metas(page))[heroId!].path).toBe('assets/images/Backgrounds/sky.png')

  // Duplicate twice: "sky copy.png", then "sky copy 2.png", each indexed.
  await entryMenu(entry(page, 'assets/images/Backgrounds/sky.png'), 'Duplicate')
  await entry(page, 'assets/images/Backgrounds/sky copy.png').waitFor()
  await entryMenu(entry(page, 'assets/images/Backgrounds/sky.png'), 'Duplicate')
  await entry(page, 'assets/images/Backgrounds/sky copy 2.png').waitFor()
  expect(await metaIdOf(page, 'assets/images/Backgrounds/sky copy 2.png')).toBeDefined()
  await screenshot(page, 'file-manager-thumbnails-dark')

  // Delete asks first; cancelling keeps the file.
  await entryMenu(entry(page, 'assets/images/Backgrounds/sky copy 2.png'), 'Delete')
  const confirm = page.getByRole('dialog', { name: 'Delete file' })
  expect(await confirm.textContent()).toContain('Delete "sky copy 2.png"? This cannot be undone.')
  await confirm.getByRole('button', { name: 'Cancel' }).click()
  expect(await stored(page, 'assets/images/Backgrounds/sky copy 2.png')).not.toBeNull()
  await entryMenu(entry(page, 'assets/images/Backgrounds/sky copy 2.png'), 'Delete')
  await page.getByRole('dialog', { name: 'Delete file' }).getByRole('button', { name: 'Delete' }).click()
  await expect.poll(() => entry(page, 'assets/images/Backgrounds/sky copy 2.png').count()).toBe(0)
  expect(await stored(page, 'assets/images/Backgrounds/sky copy 2.png')).toBeNull()
  expect(await metaIdOf(page, 'assets/images/Backgrounds/sky copy 2.png')).toBeUndefined()

  // Deleting the folder from its tree row takes everything below it, index entries included.
  await treeRow(page, 'assets/images/Backgrounds').click({ button: 'right' })
  await menuItem(page, 'Delete').click()
  const folderConfirm = page.getByRole('dialog', { name: 'Delete folder' })
  expect(await folderConfirm.textContent()).toContain('Delete "Backgrounds"? All contents will be removed. This cannot be undone.')
  await folderConfirm.getByRole('button', { name: 'Delete' }).click()
  await expect.poll(() => page.locator('.crumb.is-current').textContent()).toBe('images')
  await expect.poll(() => treeRow(page, 'assets/images/Backgrounds').count()).toBe(0)
  expect(Object.values(await metas(page)).filter((m) => m.path.startsWith('assets/images/Backgrounds/'))).toEqual([])

  // The light theme.
  await page.evaluate(() => (document.documentElement.dataset.theme = 'light'))
  await entryMenu(entry(page, 'assets/images/notes.txt'), 'Duplicate')
  await entry(page, 'assets/images/notes copy.txt').click()
  await screenshot(page, 'file-manager-light')
  await page.getByRole('button', { name: 'List view' }).click()
  await screenshot(page, 'file-manager-list-light')

  expect(errors).toEqual([])
  await context.close()
})
