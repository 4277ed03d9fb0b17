// The chapter canvas as a new author first meets it, in Chromium: the keys after a click on the
// canvas, where Add Node puts its cards, drawing a link and its reverse, and the first view of the
// Basic Template's chapter; and, in the node editor, markup the game would not read as written.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, createProjectFromTemplate, useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

/** Runs a function body in the page with `s(id)` giving a Pinia store; returns its result as JSON. */
function inStores<T>(page: Page, body: string): Promise<T> {
  return page.evaluate((src) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    const s = (id: string) => app.config.globalProperties.$pinia._s.get(id)
    return JSON.parse(JSON.stringify(new Function('s', src)(s) ?? null))
  }, body)
}

async function openChapter(page: Page, path: string[]) {
  await inStores(page, `s('projectFiles').openFile(${JSON.stringify(path)})`)
  await page.locator('[data-test=chapter-canvas] .node').first().waitFor()
}

const nodes = (page: Page) => inStores<{ id: string; x: number; y: number; connections?: string[] }[]>(page, `return s('story').editingChapter.nodes`)
const card = (page: Page, id: string) => page.locator(`[data-node-id="${id}"] .card`)

async function blankChapter(page: Page, name: string) {
  await page.goto(editor.url)
  await createBlankProject(page, name)
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await openChapter(page, ['assets', 'chapters', 'first_chapter.zvcp'])
}

async function dragLink(page: Page, from: string, to: string) {
  const a = (await card(page, from).boundingBox())!
  const b = (await card(page, to).boundingBox())!
  await page.mouse.move(a.x + a.width, a.y + a.height / 2)
  await page.mouse.down()
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 })
  await page.mouse.up()
}

const overlap = (a: { x: number; y: number }, b: { x: number; y: number }) => Math.abs(a.x - b.x) < 150 && Math.abs(a.y - b.y) < 60

test('Add Node twice gives cards apart from each other and the start, each renamed in a focused field, and both link', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await blankChapter(page, 'Placing Tale')
  const rename = page.locator('[data-test=node-rename]')
  for (const name of ['Hall', 'Cellar']) {
    await page.locator('[data-test=add-node]').click()
    await rename.waitFor()
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-test'))).toBe('node-rename')
    await page.keyboard.type(name)
    if (name === 'Hall') await screenshot(page, 'chapter-canvas-renaming')
    await page.keyboard.press('Enter')
  }
  const placed = await nodes(page)
  expect(placed.map((n) => n.id)).toEqual(['start', 'hall', 'cellar'])
  for (let i = 0; i < placed.length; i++) for (let j = i + 1; j < placed.length; j++) expect(overlap(placed[i], placed[j]), `${placed[i].id} / ${placed[j].id}`).toBe(false)

  // Right after creating and renaming, drags from the handles link at once (no band, no moved card).
  await dragLink(page, 'cellar', 'start')
  await dragLink(page, 'hall', 'cellar')
  const after = await nodes(page)
  expect(after.find((n) => n.id === 'cellar')!.connections).toEqual(['start'])
  expect(after.find((n) => n.id === 'hall')!.connections).toEqual(['cellar'])
  expect(after.map(({ id, x, y }) => ({ id, x, y }))).toEqual(placed.map(({ id, x, y }) => ({ id, x, y })))

  // A press on the handle while the rename field is still open ends the rename and starts a link.
  await page.locator('[data-test=add-node]').click()
  await page.keyboard.type('Attic')
  await dragLink(page, 'node', 'hall')
  expect((await nodes(page)).find((n) => n.id === 'attic')!.connections).toEqual(['hall'])
  expect(errors).toEqual([])
  await context.close()
})

test('after a click on the canvas, Ctrl+Z undoes a link and Ctrl+Shift+Z and Ctrl+S act on the chapter', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await blankChapter(page, 'Keys Tale')
  await page.locator('[data-test=add-node]').click()
  await page.keyboard.type('Hall')
  await page.keyboard.press('Enter')
  await page.waitForTimeout(700)
  await dragLink(page, 'start', 'hall')
  await expect.poll(async () => (await nodes(page))[0].connections).toEqual(['hall'])
  await page.waitForTimeout(700)

  // Focus elsewhere in the workspace, as after working in the file browser, then a click on the canvas.
  await page.getByRole('button', { name: 'Project menu' }).focus()
  const box = (await page.locator('[data-test=chapter-canvas]').boundingBox())!
  await page.mouse.click(box.x + box.width - 300, box.y + 40)
  await page.keyboard.press('Control+z')
  await expect.poll(async () => (await nodes(page))[0].connections).toEqual([])
  await page.keyboard.press('Control+Shift+z')
  await expect.poll(async () => (await nodes(page))[0].connections).toEqual(['hall'])
  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=chapter-status]').textContent()).toBe('Saved')
  expect(errors).toEqual([])
  await context.close()
})

test('a link and its reverse are drawn as two distinct curves', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await blankChapter(page, 'Two Way Tale')
  await page.locator('[data-test=add-node]').click()
  await page.keyboard.type('Hall')
  await page.keyboard.press('Enter')
  await dragLink(page, 'start', 'hall')
  await dragLink(page, 'hall', 'start')
  await expect.poll(() => page.locator('[data-test=edge]').count()).toBe(2)
  const paths = await page.locator('[data-test=edge] path').evaluateAll((els) => els.map((e) => e.getAttribute('d')))
  const arrows = await page.locator('[data-test=edge] polygon').evaluateAll((els) => els.map((e) => e.getAttribute('points')))
  expect(new Set(paths).size).toBe(2)
  // The two curves start at different points and their arrowheads sit apart.
  const startOf = (d: string) => d.split(' ').slice(1, 3).map(Number)
  const [a, b] = paths.map((d) => startOf(d!))
  expect(Math.hypot(a[0] - b[0], a[1] - b[1])).toBeGreaterThan(10)
  const tip = (p: string) => p.split(' ').slice(0, 2).map(Number)
  const [ta, tb] = arrows.map((p) => tip(p!))
  expect(Math.hypot(ta[0] - tb[0], ta[1] - tb[1])).toBeGreaterThan(10)
  await screenshot(page, 'chapter-canvas-two-way')
  expect(errors).toEqual([])
  await context.close()
})

test('the first view of the Basic Template chapter shows every node, none under the minimap', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createProjectFromTemplate(page, 'basic_template', 'Fitted Tale', 15_000)
  await openChapter(page, ['assets', 'chapters', 'Example Chapter.zvcp'])
  const all = await nodes(page)
  expect(all.length).toBeGreaterThan(1)
  await page.waitForTimeout(300)
  const canvas = (await page.locator('[data-test=chapter-canvas]').boundingBox())!
  const corner = await page.locator('[data-test=chapter-canvas] .corner').boundingBox()
  for (const n of all) {
    const b = (await card(page, n.id).boundingBox())!
    expect(b.x, n.id).toBeGreaterThanOrEqual(canvas.x)
    expect(b.y, n.id).toBeGreaterThanOrEqual(canvas.y)
    expect(b.x + b.width, n.id).toBeLessThanOrEqual(canvas.x + canvas.width)
    expect(b.y + b.height, n.id).toBeLessThanOrEqual(canvas.y + canvas.height)
    if (corner) {
      const covered = b.x < corner.x + corner.width && b.x + b.width > corner.x && b.y < corner.y + corner.height && b.y + b.height > corner.y
      expect(covered, `${n.id} under the minimap`).toBe(false)
    }
  }
  await screenshot(page, 'chapter-canvas-basic-template-fitted')
  expect(errors).toEqual([])
  await context.close()
})

test('square-bracket style tags are marked in the node editor as they are typed', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await blankChapter(page, 'Marked Tale')
  await card(page, 'start').dblclick()
  const text = page.locator('[data-test=node-editor-window] .cm-content')
  await text.waitFor()
  await text.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(' Say [b]bold[/b] and <b>bold</b> [AwaitClick()]')
  const marked = page.locator('[data-test=node-editor-window] .dz-unreadable')
  await expect.poll(() => marked.allTextContents()).toEqual(['[b]', '[/b]'])
  await screenshot(page, 'node-editor-unreadable-markup')
  expect(errors).toEqual([])
  await context.close()
})
