// The built editor in Chromium, on projects in the browser's private storage, checked for the ways an
// author's work went missing without a word: windows left on deleted or renamed files, closing the
// project or the tab over unsaved text, moves onto taken names, project names that could not be taken
// back, and sound files that failed without saying why.

import { expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { createBlankProject, withProjectStores, useServedEditor, readStored } from '../support/editorProject'
import { newPage } from '../support/browser'

const editor = useServedEditor()

async function openBlankProject(page: Page, name: string) {
  await page.goto(editor.url)
  await createBlankProject(page, name)
}

const createFile = (page: Page, folder: string[], name: string, text: string) =>
  withProjectStores(page, '(store, [folder, name, text]) => store.createFile(folder, name, text)', [folder, name, text])
const openFile = (page: Page, path: string[], asText = false) => withProjectStores(page, '(store, [path, asText]) => store.openFile(path, asText)', [path, asText])
const entryOf = (path: string[], kind = 'file') => ({ name: path[path.length - 1], fullPath: path, containingPath: path.slice(0, -1), id: path.join('/'), kind })
const renameEntry = (page: Page, path: string[], name: string) =>
  withProjectStores<boolean>(page, '(store, [entry, name]) => store.renameEntry(entry, name)', [entryOf(path), name])
const deleteEntry = (page: Page, path: string[], kind = 'file') => withProjectStores<boolean>(page, '(store, entry) => store.deleteEntries([entry])', entryOf(path, kind))

const windowTitled = (page: Page, title: string): Locator => page.locator('.zv-window', { has: page.locator('.zv-window-title', { hasText: title }) })

/** Opens a text file as text, switches editing on and types `typed` at its start. */
async function typeInto(page: Page, path: string[], typed: string): Promise<Locator> {
  await openFile(page, path, true)
  const name = path[path.length - 1].replace(/\.[^.]*$/, '')
  const win = windowTitled(page, `Text - ${name}`)
  await win.locator('[data-test=text-stats]').waitFor()
  const enable = win.getByRole('button', { name: 'Enable editing' })
  if (await enable.count()) await enable.click()
  await win.locator('.cm-content').click()
  await page.keyboard.press('Control+Home')
  await page.keyboard.type(typed)
  await win.locator('[data-test=text-dirty]').waitFor()
  return win
}

test('windows follow a renamed file and folder, close when their file is deleted, and unsaved text is never written back', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openBlankProject(page, 'Windows Test')
  await createFile(page, ['assets', 'notes'], 'plan.txt', 'the plan')
  await createFile(page, ['assets', 'notes'], 'draft.txt', 'the draft')

  await openFile(page, ['assets', 'notes', 'plan.txt'], true)
  await windowTitled(page, 'Text - plan').waitFor()
  expect(await renameEntry(page, ['assets', 'notes', 'plan.txt'], 'scheme.txt')).toBe(true)
  await windowTitled(page, 'Text - scheme').waitFor()
  expect(await renameEntry(page, ['assets', 'notes'], 'papers')).toBe(true)
  const paths = () => withProjectStores<string[]>(page, '(store) => store.openFilesAndWindows.map((w) => w.path.join("/"))')
  expect(await paths()).toEqual(['assets/papers/scheme.txt'])

  // Unsaved text follows a rename as typed, and is saved under the new name.
  const typed = await typeInto(page, ['assets', 'papers', 'draft.txt'], 'kept ')
  expect(await renameEntry(page, ['assets', 'papers', 'draft.txt'], 'draft2.txt')).toBe(true)
  await windowTitled(page, 'Text - draft2').waitFor()
  await typed.locator('[data-test=text-dirty]').waitFor()
  await typed.getByRole('button', { name: 'Save', exact: true }).click()
  await expect.poll(() => readStored(page, 'Windows Test', 'assets/papers/draft2.txt')).toBe('kept the draft')
  expect(await readStored(page, 'Windows Test', 'assets/papers/draft.txt')).toBeNull()

  // A clean window closes with its file.
  expect(await deleteEntry(page, ['assets', 'papers', 'scheme.txt'])).toBe(true)
  await expect.poll(() => windowTitled(page, 'Text - scheme').count()).toBe(0)

  // A window holding unsaved text stays, read-only with a notice, and its file stays deleted.
  const draft = await typeInto(page, ['assets', 'papers', 'draft2.txt'], 'more ')
  expect(await deleteEntry(page, ['assets', 'papers', 'draft2.txt'])).toBe(true)
  await draft.locator('[data-test=window-file-deleted]').waitFor()
  expect(await draft.locator('[data-test=window-file-deleted]').textContent()).toContain('This file was deleted')
  expect(await draft.locator('[data-viewer=text]').evaluate((el) => (el as HTMLElement).inert)).toBe(true)
  // The save key reaches no editor in it, and nothing brings the file back.
  await page.keyboard.press('Control+s')
  await page.waitForTimeout(300)
  expect(await readStored(page, 'Windows Test', 'assets/papers/draft2.txt')).toBeNull()
  expect(errors.filter((e) => !e.includes('was deleted while open'))).toEqual([])
  await context.close()
})

test('Close Project and leaving the page ask before unsaved text is dropped', async () => {
  const { context, page } = await newPage(editor.browser)
  await openBlankProject(page, 'Leaving Test')
  await createFile(page, ['assets'], 'notes.txt', 'first line')
  await typeInto(page, ['assets', 'notes.txt'], 'typed ')

  // Close Project: the text window asks; Cancel keeps the project and the typed text.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Close Project' }).click()
  const ask = page.getByRole('dialog', { name: 'Unsaved Changes' })
  await ask.waitFor()
  await ask.getByRole('button', { name: 'Cancel' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').count()).toBe(1)
  await windowTitled(page, 'Text - notes').locator('[data-test=text-dirty]').waitFor()

  // Reloading the tab meets the browser's own prompt while text is unsaved.
  const prompts: string[] = []
  page.on('dialog', (d) => {
    prompts.push(d.type())
    void d.dismiss()
  })
  await page.reload({ timeout: 3000 }).catch(() => {})
  expect(prompts).toContain('beforeunload')
  await windowTitled(page, 'Text - notes').locator('[data-test=text-dirty]').waitFor()

  // Discarding closes the project; nothing was written.
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Close Project' }).click()
  await page.getByRole('dialog', { name: 'Unsaved Changes' }).getByRole('button', { name: 'Discard' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').count()).toBe(0)
  expect(await readStored(page, 'Leaving Test', 'assets/notes.txt')).toBe('first line')
  await context.close()
})

test('dragging a file onto a folder that holds its name asks: Cancel, Keep both, Replace', async () => {
  const { context, page } = await newPage(editor.browser)
  await openBlankProject(page, 'Move Test')
  await createFile(page, ['assets', 'target'], 'story.txt', 'OLD')
  await createFile(page, ['assets'], 'story.txt', 'NEW')
  await withProjectStores(page, '(store) => store.readDir(["assets"])')
  const file = page.locator('[data-entry-id="assets/story.txt"]')
  const folder = page.locator('[data-entry-id="assets/target"]')
  const ask = page.getByRole('dialog', { name: 'Move files' })

  await file.dragTo(folder)
  await ask.waitFor()
  expect(await ask.textContent()).toContain('"story.txt" already exists in "assets/target"')
  await ask.getByRole('button', { name: 'Cancel' }).click()
  expect(await readStored(page, 'Move Test', 'assets/story.txt')).toBe('NEW')
  expect(await readStored(page, 'Move Test', 'assets/target/story.txt')).toBe('OLD')

  await file.dragTo(folder)
  await ask.getByRole('button', { name: 'Keep both' }).click()
  await expect.poll(() => readStored(page, 'Move Test', 'assets/target/story (2).txt')).toBe('NEW')
  expect(await readStored(page, 'Move Test', 'assets/target/story.txt')).toBe('OLD')
  expect(await readStored(page, 'Move Test', 'assets/story.txt')).toBeNull()

  await createFile(page, ['assets'], 'story.txt', 'NEWER')
  await file.dragTo(folder)
  await ask.getByRole('button', { name: 'Replace' }).click()
  await expect.poll(() => readStored(page, 'Move Test', 'assets/target/story.txt')).toBe('NEWER')
  expect(await readStored(page, 'Move Test', 'assets/story.txt')).toBeNull()
  await context.close()
})

test('a project renamed away from its folder name can be renamed back; its settings take any printable name', async () => {
  const { context, page } = await newPage(editor.browser)
  await openBlankProject(page, 'Saga')
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Close Project' }).click()
  const card = (name: string) => page.locator(`[data-project="${name}"]`)
  const rename = async (from: string, to: string) => {
    await card(from).getByRole('button', { name: 'More options' }).click()
    await page.getByRole('menuitem', { name: 'Rename' }).click()
    const dialog = page.getByRole('dialog', { name: 'Rename Project' })
    await dialog.getByLabel('New Name *').fill(to)
    await dialog.getByRole('button', { name: 'Rename' }).click()
    await dialog.waitFor({ state: 'detached', timeout: 3000 })
    await card(to).waitFor()
  }
  await rename('Saga', 'Epic')
  await rename('Epic', 'Saga')
  await rename('Saga', "Tom's Tale: Part 1")
  expect(JSON.parse((await readStored(page, 'Saga', 'project.json'))!).name).toBe("Tom's Tale: Part 1")

  // Project settings take such a name too.
  await card("Tom's Tale: Part 1").click()
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Project Settings' }).click()
  const settings = windowTitled(page, 'Project Settings')
  await settings.getByLabel('Project Name').fill('Part 1: Dawn')
  await settings.getByRole('button', { name: 'Save Settings' }).click()
  await expect.poll(async () => JSON.parse((await readStored(page, 'Saga', 'project.json'))!).name).toBe('Part 1: Dawn')
  await context.close()
})

test('a sound that cannot be decoded says why', async () => {
  const { context, page } = await newPage(editor.browser)
  await openBlankProject(page, 'Sound Test')
  await createFile(page, ['assets', 'audio'], 'broken.wav', 'RIFF but not really a sound file at all')
  await openFile(page, ['assets', 'audio', 'broken.wav'])
  const win = windowTitled(page, 'Audio - broken')
  await expect.poll(() => win.getByRole('alert').textContent(), { timeout: 15_000 }).toContain('Failed to load audio file')
  const reason = await win.locator('[data-test=audio-error-reason]').textContent()
  expect(reason).toMatch(/^The file is not a sound this editor can decode: \S/)
  await context.close()
})
