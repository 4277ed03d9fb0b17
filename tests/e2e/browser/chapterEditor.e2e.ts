// The chapter editor of the built editor in Chromium, on a Blank Project in the browser's private
// storage: nodes made and linked on the canvas, a rename that rewrites the link, undo and redo,
// saving, and the chapter file as it lies in storage after a reload.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, useServedEditor, readStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'
import { CARD_HEIGHT, CARD_WIDTH, minimapTransform } from '../../../editor/src/narrative/chapterEditor/canvasGeometry'

const editor = useServedEditor()

const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

async function openChapter(page: Page) {
  await page.evaluate((path) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('projectFiles').openFile(path)
  }, CHAPTER)
  await page.locator('[data-test=chapter-canvas]').waitFor()
}

/** The chapter file as the browser's private storage holds it. */
async function storedChapter(page: Page, project: string): Promise<any> {
  const text = await readStored(page, project, CHAPTER)
  return { text, json: JSON.parse(text!) }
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
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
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

test('a node is written in the node editor: markup, completion, snippets, its own undo, a rename and saving', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Node Tale')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await openChapter(page)

  await card(page, 'start').dblclick()
  const win = page.locator('[data-test=node-editor-window]')
  await expect.poll(() => win.locator('.zv-window-title').textContent()).toBe('Node - Start')
  const text = win.locator('.cm-content')
  await text.waitFor()
  expect(await text.textContent()).toBe('This is the beginning')

  // Typing with a style tag, and an action taken from completion.
  await text.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(' of a <b>dark</b> tale. [Pa')
  await win.locator('.cm-tooltip-autocomplete').getByText('[Pause(2)]').waitFor()
  // The list takes keys only after a short moment, so a hurried Enter is not taken for a choice.
  await page.waitForTimeout(150)
  await page.keyboard.press('Enter')
  const content = async () => nodeOf((await story(page)).chapter, 'start').content
  await expect.poll(content).toBe('This is the beginning of a <b>dark</b> tale. [Pause(2)]')
  // The markup is coloured by the game's reading of it, once typing pauses.
  await expect.poll(() => win.locator('.dz-tag').allTextContents()).toEqual(['<b', '>', '</b', '>'])
  await expect.poll(() => win.locator('.dz-actionName').allTextContents()).toEqual(['Pause'])

  // A link from the toolbar around the word before the caret; the link is derived at once.
  await page.keyboard.type(' hall')
  await win.locator('[data-test=snippet-insertLink]').click()
  await expect.poll(content).toBe('This is the beginning of a <b>dark</b> tale. [Pause(2)] <link hall>Link Text</link>')
  expect(nodeOf((await story(page)).chapter, 'start').brokenLinks).toEqual(['hall'])
  await expect.poll(() => page.locator('[data-node-id=start] [data-test=broken-links]').textContent()).toContain('1')

  // Ctrl+Enter inserts the project's string; the
  // editor's own undo and redo take it out and back.
  await page.keyboard.press('Control+Enter')
  await expect.poll(content).toMatch(/<\/link>\n\[AwaitClick\(\)\]\n$/)
  await page.keyboard.press('Control+z')
  await expect.poll(content).toMatch(/<\/link>$/)
  await page.keyboard.press('Control+Shift+Z')
  await expect.poll(content).toMatch(/\[AwaitClick\(\)\]\n$/)
  expect(await win.locator('[data-test=node-stats]').textContent()).toContain('Words: 10')
  await screenshot(page, 'node-editor-dark')

  // The title renames the node; the window follows it.
  await win.locator('[data-test=node-title]').click()
  const field = win.locator('[data-test=node-title-field]')
  await field.fill('')
  await field.pressSequentially('Opening Scene!')
  expect(await field.inputValue()).toBe('Opening_Scene_')
  await field.press('Enter')
  await expect.poll(() => win.locator('.zv-window-title').textContent()).toBe('Node - Opening Scene')
  expect((await story(page)).editingNodeId).toBe('opening_scene')

  // Ctrl+S in the node editor saves the chapter; after a reload the node is open again.
  await text.click()
  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=chapter-status]').textContent()).toBe('Saved')
  await page.reload()
  await expect.poll(() => page.locator('[data-test=node-editor-window] .zv-window-title').textContent()).toBe('Node - Opening Scene')
  const stored = await storedChapter(page, 'Node Tale')
  expect(stored.json.nodes[0]).toMatchObject({
    id: 'opening_scene',
    isStartNode: true,
    content: 'This is the beginning of a <b>dark</b> tale. [Pause(2)] <link hall>Link Text</link>\n[AwaitClick()]\n',
    brokenLinks: ['hall'],
    connections: [],
  })

  // The syntax reference, and focus mode, in both themes.
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Help' }).click()
  await page.locator('[data-test=syntax-reference]').waitFor()
  await page.getByRole('tab', { name: 'Logic' }).click()
  await screenshot(page, 'node-editor-reference-dark')
  await page.locator('[data-test=reference-close]').click()
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Focus Mode' }).click()
  await screenshot(page, 'node-editor-focus-dark')
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Focus Mode' }).click()
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Tags' }).click()
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Logic' }).click()

  await page.evaluate(() => localStorage.setItem('app_settings_theme', JSON.stringify('light')))
  await page.reload()
  await page.locator('[data-test=node-editor-window] .cm-content').waitFor()
  await screenshot(page, 'node-editor-light')
  expect(errors).toEqual([])
  await context.close()
})

test('a larger chapter: loops, tags, broken links repaired, zoom about the pointer and the minimap', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Map Tale')
  // The zoom controls are off by default; the preference is switched on as the preferences panel would.
  await page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('appSettings').chapterEditorShowZoom = true
  })
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  const chapter = {
    name: 'The Keep',
    description: '',
    nodes: [
      { id: 'start', x: 0, y: 0, isStartNode: true, content: 'Gate. <link yard>Enter</link> [LinkOption(start, Wait)]', brokenLinks: [], connections: [] },
      { id: 'yard', x: 260, y: -120, content: 'Yard. <link cave>a</link> <link cave>b</link> [AutoLink(sea)]', brokenLinks: [], connections: [], tags: ['act_one', 'outdoors', 'noisy-place', 'day'] },
      { id: 'tower', x: 260, y: 160, content: 'Tower. <link start>Back</link>', brokenLinks: [], connections: [] },
    ],
    id: '',
    tags: [],
  }
  await page.evaluate(
    async ([path, text]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
      await app.config.globalProperties.$pinia._s.get('project').activeBackend.writeFile(path, text)
    },
    [CHAPTER, JSON.stringify(chapter, null, 2)] as const,
  )
  await openChapter(page)
  await card(page, 'tower').waitFor()
  expect(await page.locator('[data-test=chapter-name]').textContent()).toBe('The Keep')
  // The stored caches are shown as they are until an edit recomputes them: no edges yet.
  expect(await page.locator('[data-test=edge]').count()).toBe(0)

  // Fix Broken Links needs the caches computed: a content edit of the yard does that for all nodes.
  await card(page, 'yard').dblclick()
  const text = page.locator('[data-test=node-editor-window] .cm-content')
  await text.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(' ')
  await page.locator('[data-test=node-editor-window]').getByRole('button', { name: 'Close' }).click()
  await expect.poll(async () => nodeOf((await story(page)).chapter, 'yard').brokenLinks).toEqual(['cave', 'cave', 'sea'])
  await expect.poll(() => page.locator('[data-node-id=yard] [data-test=broken-links]').textContent()).toContain('3')
  await card(page, 'yard').click({ button: 'right' })
  await page.getByRole('menuitem', { name: 'Fix Broken Links' }).click()
  await card(page, 'sea').waitFor()
  const fixed = (await story(page)).chapter
  expect(fixed.nodes.map((n: any) => n.id)).toEqual(['start', 'yard', 'tower', 'cave', 'sea'])
  expect(nodeOf(fixed, 'yard')).toMatchObject({ brokenLinks: [], connections: ['cave', 'cave', 'sea'] })
  // start→yard, start→start (the option loop), yard→cave, yard→sea, tower→start (the tower was never edited, but a new node recomputes all).
  await expect.poll(() => page.locator('[data-test=edge]').count()).toBe(5)
  expect(await page.locator('[data-node-id=yard] .tag').allTextContents()).toEqual(['act one', 'outdoors', 'noisy place', 'day'])
  await screenshot(page, 'chapter-editor-keep-dark')

  // The wheel zooms about the pointer: the card under it stays under it.
  const before = await centreOf(page, 'tower')
  await page.mouse.move(before.x, before.y)
  await page.mouse.wheel(0, -100)
  await page.mouse.wheel(0, -100)
  await expect.poll(() => page.locator('[data-test=zoom-value]').textContent()).toBe('121%')
  const after = await centreOf(page, 'tower')
  expect(after.x).toBeCloseTo(before.x, 0)
  expect(after.y).toBeCloseTo(before.y, 0)
  await page.getByRole('button', { name: 'Reset Zoom' }).click()
  await expect.poll(() => page.locator('[data-test=zoom-value]').textContent()).toBe('100%')

  // A press on the minimap centres the view on that point of the chapter.
  // The map is a picture: where the fifth card ("sea") lies on it follows from the map's own scale.
  const map = (await page.locator('[data-test=minimap]').boundingBox())!
  const m = minimapTransform((await story(page)).chapter.nodes)
  const seaNode = nodeOf((await story(page)).chapter, 'sea')
  await page.mouse.click(map.x + (seaNode.x + CARD_WIDTH / 2) * m.scale + m.offsetX, map.y + (seaNode.y + CARD_HEIGHT / 2) * m.scale + m.offsetY)
  const canvas = (await page.locator('[data-test=chapter-canvas]').boundingBox())!
  const sea = await centreOf(page, 'sea')
  expect(Math.abs(sea.x - (canvas.x + canvas.width / 2))).toBeLessThan(4)
  expect(Math.abs(sea.y - (canvas.y + canvas.height / 2))).toBeLessThan(4)
  expect(map.width).toBe(200)

  await page.evaluate(() => localStorage.setItem('app_settings_theme', JSON.stringify('light')))
  await page.reload()
  await card(page, 'sea').waitFor()
  await screenshot(page, 'chapter-editor-keep-light')

  // In a narrow window the zoom controls and the minimap give way to a reset button.
  await page.setViewportSize({ width: 820, height: 760 })
  await page.locator('[data-test=reset-view]').waitFor()
  expect(await page.locator('[data-test=minimap]').count()).toBe(0)
  expect(await page.locator('[data-test=zoom-controls]').count()).toBe(0)
  await page.locator('[data-test=reset-view]').click()
  await screenshot(page, 'chapter-editor-narrow-light')
  expect(errors).toEqual([])
  await context.close()
})
