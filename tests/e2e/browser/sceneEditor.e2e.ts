// The scene editor in the built editor in Chromium, on a Blank Project in the browser's private
// storage: nodes added from the tree's menu, moved and resized on the canvas, edited in the inspector,
// undone and redone, saved, found on disk after a reload, and played in the game.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, withProjectStores, useServedEditor, readStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

// A 16×16 orange PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQAQMAAAAlPW0iAAAAA1BMVEXZijoiQpoWAAAADElEQVQI12NgIA0AAAAwAAHHqoWOAAAAAElFTkSuQmCC'

async function addFromRootMenu(page: Page, label: string) {
  await page.locator('[data-test=tree-row-root]').click({ button: 'right' })
  await page.locator('.zv-menu-item', { hasText: 'Add Object' }).first().hover()
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${label}\\s*$`) }).first().click()
}

const treeRows = (page: Page) => page.locator('[data-test=tree-row] .se-row-name').allTextContents()
const field = (page: Page, name: string) => page.locator(`[data-test=scene-inspector] [data-test=field-${name}]`)
const numberOf = async (page: Page, name: string) => Number(await field(page, name).locator('input').inputValue())

async function dragBy(page: Page, x: number, y: number, dx: number, dy: number) {
  await page.mouse.move(x, y)
  await page.mouse.down()
  for (let i = 1; i <= 5; i++) await page.mouse.move(x + (dx * i) / 5, y + (dy * i) / 5)
  await page.mouse.up()
}

test('compose a scene: add, move, resize, edit, undo and redo, save, reload, and play it', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Scene Tale')
  await withProjectStores(page, `async (project) => {
    await project.createSceneFile(['assets', 'scenes', 'Title.zvsc'])
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'Title.zvsc'])
  }`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
  expect(await page.locator('.zv-window-title, .zv-window header').first().textContent()).toContain('Scene - Title')

  await addFromRootMenu(page, 'Text')
  await addFromRootMenu(page, 'Button')
  expect(await treeRows(page)).toEqual(['text', 'button'])
  // New nodes step down by 20 px per sibling.
  expect([await numberOf(page, 'x'), await numberOf(page, 'y')]).toEqual([60, 60])

  // Move the button by dragging it on the canvas; the stage is zoomed, so screen pixels are scaled.
  const zoom = Number((await page.locator('.se-zoom').textContent())!.replace('%', '')) / 100
  const button = page.locator('[data-test=scene-stage] [data-node-id^="but-"]')
  const box = (await button.boundingBox())!
  await dragBy(page, box.x + box.width / 2, box.y + box.height / 2, 150, 75)
  const movedX = await numberOf(page, 'x')
  const movedY = await numberOf(page, 'y')
  expect(Math.abs(movedX - (60 + 150 / zoom))).toBeLessThan(2)
  expect(Math.abs(movedY - (60 + 75 / zoom))).toBeLessThan(2)

  // Select the text in the tree and resize it from its bottom-right handle.
  await page.locator('[data-test=tree-row]', { hasText: 'text' }).click()
  expect([await numberOf(page, 'w'), await numberOf(page, 'h')]).toEqual([320, 80])
  const handle = (await page.locator('[data-test=resize-se]').boundingBox())!
  await dragBy(page, handle.x + handle.width / 2, handle.y + handle.height / 2, 60, 30)
  expect(Math.abs((await numberOf(page, 'w')) - (320 + 60 / zoom))).toBeLessThan(2)
  expect(Math.abs((await numberOf(page, 'h')) - (80 + 30 / zoom))).toBeLessThan(2)
  const resizedW = await numberOf(page, 'w')

  // A property set in the inspector shows on the canvas at once. Changes less than 500 ms apart make
  // one undo step, so each edit here waits for its own.
  await page.waitForTimeout(600)
  await field(page, 'content').fill('Hello from the scene')
  await expect.poll(() => page.locator('[data-test=scene-stage] [data-node-id^="tex-"]').textContent()).toBe('Hello from the scene')
  await page.waitForTimeout(600)
  await field(page, 'fontSize').locator('input').fill('48')
  await field(page, 'fontSize').locator('input').press('Enter')
  await screenshot(page, 'scene-editor-dark')

  // Undo and redo from the keyboard, outside text fields, once the change has settled.
  await page.waitForTimeout(700)
  await page.locator('[data-test=tree-row]', { hasText: 'text' }).click()
  await page.keyboard.press('Control+z')
  await expect.poll(() => page.locator('[data-test=scene-stage] [data-node-id^="tex-"]').evaluate((el) => getComputedStyle(el).fontSize)).toBe('20px')
  await page.keyboard.press('Control+z')
  await expect.poll(() => page.locator('[data-test=scene-stage] [data-node-id^="tex-"]').textContent()).toBe('New text node')
  await page.keyboard.press('Control+Shift+z')
  await page.keyboard.press('Control+Shift+z')
  await expect.poll(() => page.locator('[data-test=scene-stage] [data-node-id^="tex-"]').textContent()).toBe('Hello from the scene')

  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  const written = JSON.parse((await readStored(page, 'Scene Tale', ['assets', 'scenes', 'Title.zvsc']))!)
  expect(Object.keys(written)).toEqual(['version', 'name', 'description', 'refImage', 'root'])
  const [text, btn] = written.root.children
  expect(text).toMatchObject({ type: 'text', x: 40, y: 40, props: { content: 'Hello from the scene', fontSize: 48 } })
  expect(text.w).toBeCloseTo(resizedW, 1)
  expect(btn).toMatchObject({ type: 'button', x: movedX, y: movedY })

  // After a reload the window comes back with the scene, unchanged, as written.
  await page.reload()
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
  expect(await treeRows(page)).toEqual(['text', 'button'])
  expect(await page.locator('[data-test=scene-status]').textContent()).toBe('')
  expect(await readStored(page, 'Scene Tale', ['assets', 'scenes', 'Title.zvsc'])).toBe(JSON.stringify(written, null, 2))

  // The light theme.
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'light')`)
  await page.locator('[data-test=tree-row]', { hasText: 'button' }).click()
  await screenshot(page, 'scene-editor-light')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'dark')`)

  // A picture dragged in from the file browser becomes an image node where it is dropped.
  await withProjectStores(page, `async (project) => {
    const png = Uint8Array.from(atob('${PNG}'), (c) => c.charCodeAt(0))
    await project.activeBackend.writeFile(['assets', 'images', 'moon.png'], png)
    await project.addFileMeta(['assets', 'images', 'moon.png'])
    project.currentPath = ['assets', 'images']
    project.isFileManagerOpen = true
    await project.refreshFileListing()
  }`)
  const tile = page.locator('[data-entry-id="assets/images/moon.png"]')
  await tile.dragTo(page.locator('[data-test=scene-canvas]'), { targetPosition: { x: 400, y: 120 } })
  await expect.poll(() => treeRows(page)).toEqual(['text', 'button', 'image'])
  expect(await page.locator('[data-test=scene-inspector] [data-test=field-src]').textContent()).toContain('moon.png')
  await expect.poll(() => page.locator('[data-test=scene-stage] img[data-node-id^="ima-"]').evaluate((el) => (el as HTMLImageElement).naturalWidth)).toBe(16)
  await page.locator('[data-test=scene-inspector] [data-test=native-size]').click()
  await expect.poll(() => numberOf(page, 'w')).toBe(16)
  await screenshot(page, 'scene-editor-file-drop')

  // Play with this scene as the start scene: its text is in the game.
  await withProjectStores(page, `async (project) => project.writeProjectSetting('build.startScene', 'Title')`)
  const popupOpened = page.waitForEvent('popup')
  await page.getByTestId('play-button').click()
  const game = await popupOpened
  await expect.poll(() => game.url(), { timeout: 30_000 }).toContain('game-preview/index.html')
  await expect.poll(() => game.locator('.scene-' + text.id).textContent().catch(() => null), { timeout: 20_000 }).toBe('Hello from the scene')
  expect(await game.locator('.scene-' + text.id).evaluate((el) => getComputedStyle(el).fontSize)).toBe('48px')
  await screenshot(game, 'scene-editor-played')
  expect(errors).toEqual([])
  await context.close()
})

test('a scene file that does not parse is shown as unreadable and left untouched until replaced', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Broken Tale')
  await withProjectStores(page, `async (project) => {
    await project.createFile(['assets', 'scenes'], 'Broken.zvsc', '{ "root": {')
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'Broken.zvsc'])
  }`)
  const problem = page.locator('[data-test=scene-unreadable]')
  await problem.waitFor()
  expect(await problem.textContent()).toContain('"Broken.zvsc" is not a valid scene document')
  await screenshot(page, 'scene-editor-unreadable')
  // Closing asks nothing and writes nothing.
  await page.locator('.zv-window').getByRole('button', { name: 'Close' }).click()
  await expect.poll(() => page.locator('[data-test=scene-editor]').count()).toBe(0)
  expect(await readStored(page, 'Broken Tale', ['assets', 'scenes', 'Broken.zvsc'])).toBe('{ "root": {')

  // Replacing is the author's explicit choice, and only the save writes.
  await withProjectStores(page, `async (project) => project.openFile(['assets', 'scenes', 'Broken.zvsc'])`)
  await page.locator('[data-test=scene-replace]').click()
  await page.getByRole('dialog', { name: 'Replace Scene File' }).getByRole('button', { name: 'Replace' }).click()
  await page.locator('[data-test=scene-stage]').waitFor()
  expect(await readStored(page, 'Broken Tale', ['assets', 'scenes', 'Broken.zvsc'])).toBe('{ "root": {')
  await page.locator('[data-test=scene-save]').click()
  await expect.poll(async () => JSON.parse((await readStored(page, 'Broken Tale', ['assets', 'scenes', 'Broken.zvsc']))!).root.name).toBe('Broken')
  expect(errors).toEqual([])
  await context.close()
})
