// The chapter editor of the built editor in Chromium, on a Blank Project in the browser's private
// storage: nodes made and linked on the canvas, a rename that rewrites the link, undo and redo,
// saving, and the chapter file as it lies in storage after a reload.

import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { editorDist, launchChromium, newPage, screenshot } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'

let browser: Browser
let server: StaticServer

beforeAll(async () => {
  server = await serveFolder(editorDist, { spa: true })
  browser = await launchChromium()
})
afterAll(async () => {
  await browser?.close()
  await server?.close()
})

const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

async function createBlankProject(page: Page, name: string) {
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe(name)
}

async function openChapter(page: Page) {
  await page.evaluate((path) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('project').openFile(path)
  }, CHAPTER)
  await page.locator('[data-test=chapter-canvas]').waitFor()
}

/** The chapter file as the browser's private storage holds it. */
async function storedChapter(page: Page, project: string): Promise<any> {
  return page.evaluate(
    async ([folder, path]) => {
      let dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('projects')
      dir = await dir.getDirectoryHandle(folder)
      for (const part of path.slice(0, -1)) dir = await dir.getDirectoryHandle(part)
      const text = await (await (await dir.getFileHandle(path[path.length - 1])).getFile()).text()
      return { text, json: JSON.parse(text) }
    },
    [project, CHAPTER] as const,
  )
}

/** The story state as the page holds it. */
function story(page: Page): Promise<{ chapter: any; dirty: boolean; editingNodeId: string | null }> {
  return page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    const s = app.config.globalProperties.$pinia._s.get('story')
    return JSON.parse(JSON.stringify({ chapter: s.editingChapter, dirty: s.chapterIsDirty, editingNodeId: s.editingNodeId }))
  })
}

const card = (page: Page, id: string) => page.locator(`[data-node-id="${id}"] .card`)

async function centreOf(page: Page, id: string) {
  const box = (await card(page, id).boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, right: box.x + box.width, top: box.y, box }
}

/** Drags from a node's connection handle to a screen point. */
async function dragLink(page: Page, from: string, to: { x: number; y: number }) {
  const c = await centreOf(page, from)
  await page.mouse.move(c.right, c.y)
  await page.mouse.down()
  await page.mouse.move((c.right + to.x) / 2, (c.y + to.y) / 2, { steps: 4 })
  await page.mouse.move(to.x, to.y, { steps: 4 })
  await page.mouse.up()
}

const SNAPSHOT_WAIT = 650
const nodeOf = (chapter: any, id: string) => chapter.nodes.find((n: any) => n.id === id)

test('nodes are made, linked, renamed, undone and saved on the chapter canvas', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await createBlankProject(page, 'Canvas Tale')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await openChapter(page)
  await card(page, 'start').waitFor()
  const canvas = page.locator('[data-test=chapter-canvas]')
  const canvasBox = (await canvas.boundingBox())!

  // A node from the canvas menu, kept under its proposed id.
  await page.mouse.click(canvasBox.x + 700, canvasBox.y + 120, { button: 'right' })
  await page.getByRole('menuitem', { name: 'Add Node' }).click()
  const rename = page.locator('[data-test=node-rename]')
  expect(await rename.inputValue()).toBe('Node')
  await rename.press('Enter')
  await card(page, 'node').waitFor()

  // A second one from the add button.
  await page.locator('[data-test=add-node]').click()
  await rename.press('Escape')
  await card(page, 'node_1').waitFor()

  // Linking "node" to "node_1": the link lands in the content and an arrow appears.
  const target = await centreOf(page, 'node_1')
  await dragLink(page, 'node', target)
  await expect.poll(async () => nodeOf((await story(page)).chapter, 'node').content).toBe('\n<link node_1>Node 1</link>')
  await expect.poll(() => page.locator('[data-test=edge]').count()).toBe(1)
  // The same link again appends nothing.
  await dragLink(page, 'node', await centreOf(page, 'node_1'))
  await page.waitForTimeout(100)
  expect(nodeOf((await story(page)).chapter, 'node').content).toBe('\n<link node_1>Node 1</link>')

  // Renaming the target rewrites the link, text included.
  await page.waitForTimeout(SNAPSHOT_WAIT)
  await card(page, 'node_1').click({ button: 'right' })
  await page.getByRole('menuitem', { name: 'Rename' }).click()
  await rename.fill('Great Hall')
  await rename.press('Enter')
  await card(page, 'great_hall').waitFor()
  expect(nodeOf((await story(page)).chapter, 'node')).toMatchObject({ content: '\n<link great_hall>Great Hall</link>', connections: ['great_hall'], brokenLinks: [] })

  await page.waitForTimeout(SNAPSHOT_WAIT)
  // Dragging a card moves it; with several selected, all move by the same delta.
  const before = (await story(page)).chapter
  const hall = await centreOf(page, 'great_hall')
  await page.mouse.move(hall.x, hall.y)
  await page.mouse.down()
  await page.mouse.move(hall.x + 250, hall.y + 200, { steps: 5 })
  await page.mouse.up()
  let moved = (await story(page)).chapter
  expect(nodeOf(moved, 'great_hall').x - nodeOf(before, 'great_hall').x).toBeCloseTo(250)
  expect(nodeOf(moved, 'great_hall').y - nodeOf(before, 'great_hall').y).toBeCloseTo(200)
  // A rubber band around "node" and "great_hall", then one of them dragged.
  const n1 = await centreOf(page, 'node')
  const n2 = await centreOf(page, 'great_hall')
  await page.mouse.move(Math.min(n1.box.x, n2.box.x) - 20, n1.box.y - 20)
  await page.mouse.down()
  await page.mouse.move(Math.max(n1.right, n2.right) + 20, n2.box.y + n2.box.height + 20, { steps: 5 })
  await page.mouse.up()
  expect(await page.locator('.node.selected').count()).toBe(2)
  await page.mouse.move(n1.x, n1.y)
  await page.mouse.down()
  await page.mouse.move(n1.x + 60, n1.y - 30, { steps: 5 })
  await page.mouse.up()
  const after = (await story(page)).chapter
  for (const id of ['node', 'great_hall']) {
    expect(nodeOf(after, id).x - nodeOf(moved, id).x).toBeCloseTo(60)
    expect(nodeOf(after, id).y - nodeOf(moved, id).y).toBeCloseTo(-30)
  }
  expect(nodeOf(after, 'start')).toMatchObject({ x: nodeOf(moved, 'start').x, y: nodeOf(moved, 'start').y })
  moved = after

  // A link dragged onto empty canvas makes its own target, named after the source, and renames it.
  await page.waitForTimeout(SNAPSHOT_WAIT)
  await dragLink(page, 'start', { x: canvasBox.x + 560, y: canvasBox.y + 120 })
  expect(await rename.inputValue()).toBe('Start 1')
  await rename.fill('Cellar')
  await rename.press('Enter')
  await card(page, 'cellar').waitFor()
  await expect.poll(() => page.locator('[data-test=edge]').count()).toBe(2)
  expect(nodeOf((await story(page)).chapter, 'start').content).toBe('This is the beginning\n<link cellar>Cellar</link>')
  expect((await story(page)).dirty).toBe(true)
  await screenshot(page, 'chapter-editor-linked-dark')

  // Undo steps back through the snapshots (how many depends on the pauses between the steps above)
  // to before the new node and before the rename; redo brings the rename back.
  await page.waitForTimeout(SNAPSHOT_WAIT)
  await canvas.click({ position: { x: 900, y: 40 } })
  async function undoUntil(done: (c: any) => boolean) {
    for (let k = 0; k < 6 && !done((await story(page)).chapter); k++) await page.keyboard.press('Control+z')
    return (await story(page)).chapter
  }
  const beforeCellar = await undoUntil((c) => !c.nodes.some((n: any) => n.id === 'cellar' || n.id === 'start_1'))
  expect(nodeOf(beforeCellar, 'start').content).toBe('This is the beginning')
  expect(nodeOf(beforeCellar, 'great_hall')).toBeDefined()
  const beforeRename = await undoUntil((c) => !!nodeOf(c, 'node_1'))
  expect(nodeOf(beforeRename, 'node').content).toBe('\n<link node_1>Node 1</link>')
  await card(page, 'node_1').waitFor()
  await page.keyboard.press('Control+Shift+z')
  await card(page, 'great_hall').waitFor()
  expect(nodeOf((await story(page)).chapter, 'node').content).toBe('\n<link great_hall>Great Hall</link>')

  // Saving writes the chapter as two-space JSON; after a reload the window and the file are there.
  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=chapter-status]').textContent()).toBe('Saved')
  expect((await story(page)).dirty).toBe(false)
  await page.reload()
  await card(page, 'great_hall').waitFor()
  const stored = await storedChapter(page, 'Canvas Tale')
  expect(stored.text).toBe(JSON.stringify(stored.json, null, 2))
  expect(stored.json.nodes.map((n: any) => n.id)).toEqual(['start', 'node', 'great_hall'])
  expect(nodeOf(stored.json, 'node')).toMatchObject({ content: '\n<link great_hall>Great Hall</link>', connections: ['great_hall'] })
  expect(Object.keys(nodeOf(stored.json, 'great_hall'))).toEqual(['id', 'x', 'y', 'brokenLinks', 'content', 'connections'])

  // The start node cannot be deleted; its menu says so.
  await card(page, 'start').click({ button: 'right', position: { x: 135, y: 45 } })
  expect(await page.getByRole('menuitem', { name: 'Delete' }).isDisabled()).toBe(true)
  expect(await page.getByRole('menuitem', { name: 'Set as Start Node' }).count()).toBe(0)
  await screenshot(page, 'chapter-editor-menu-dark')
  await page.keyboard.press('Escape')
  await page.mouse.click(canvasBox.x + 900, canvasBox.y + 300)

  await page.evaluate(() => localStorage.setItem('app_settings_theme', JSON.stringify('light')))
  await page.reload()
  await card(page, 'great_hall').click()
  await screenshot(page, 'chapter-editor-light')
  expect(errors).toEqual([])
  await context.close()
})
