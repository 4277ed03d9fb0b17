// Seen from far away the chapter's cards and links are painted into a canvas, and only the cards
// being worked with are elements; presses are resolved from the geometry. Selecting, dragging,
// linking (onto a node and onto empty canvas), renaming and undo in that mode must save the same
// nodes from a 20-node chapter as from the same 20 nodes inside a 2,000-node chapter, and leave
// the other 1,980 nodes as they were.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { readStored, useServedEditor } from '../support/editorProject'
import { screenshot } from '../support/browser'
import { farNodes, generatedNodes, type GeneratedNode } from '../support/generatedChapter'
import { CHAPTER, openChapterOf } from '../support/chapterAtScale'

const editor = useServedEditor()
const SNAPSHOT_WAIT = 650
/** Wheel notches out from zoom 1: 0.9 ** 8 ≈ 0.43, where cards are painted. */
const NOTCHES_OUT = 8


function storyChapter(page: Page): Promise<any> {
  return page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    return JSON.parse(JSON.stringify(app.config.globalProperties.$pinia._s.get('story').editingChapter))
  })
}

/** Screen position of a canvas point, from the view the canvas applies to its card layer. */
async function toScreen(page: Page): Promise<(p: { x: number; y: number }) => { x: number; y: number }> {
  const canvas = (await page.locator('[data-test=chapter-canvas]').boundingBox())!
  const transform = await page.locator('[data-test=chapter-canvas] .world').evaluate((el) => (el as HTMLElement).style.transform)
  const m = /translate\(([-\d.e]+)px, ([-\d.e]+)px\) scale\(([-\d.e]+)\)/.exec(transform)
  if (!m) throw new Error(`unexpected transform ${transform}`)
  const [panX, panY, zoom] = m.slice(1).map(Number)
  return (p) => ({ x: canvas.x + panX + p.x * zoom, y: canvas.y + panY + p.y * zoom })
}

async function nodeAt(page: Page, id: string): Promise<{ x: number; y: number }> {
  const node = (await storyChapter(page)).nodes.find((n: any) => n.id === id)
  return { x: node.x, y: node.y }
}

async function centreOf(page: Page, id: string) {
  const n = await nodeAt(page, id)
  return (await toScreen(page))({ x: n.x + 75, y: n.y + 30 })
}

async function handleOf(page: Page, id: string) {
  const n = await nodeAt(page, id)
  return (await toScreen(page))({ x: n.x + 150, y: n.y + 30 })
}

async function dragBetween(page: Page, from: { x: number; y: number }, to: { x: number; y: number }) {
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 6 })
  await page.mouse.move(to.x, to.y, { steps: 6 })
  await page.mouse.up()
}

async function editAndSave(nodes: GeneratedNode[], project: string) {
  const { context, page, errors } = await openChapterOf(editor.browser, editor.url, nodes, project)
  const canvasEl = page.locator('[data-test=chapter-canvas]')
  await canvasEl.waitFor()
  await page.locator('[data-test=reset-view]').click()
  await expect.poll(() => canvasEl.getAttribute('data-layer')).toBe('cards')
  const canvas = (await canvasEl.boundingBox())!
  for (let k = 0; k < NOTCHES_OUT; k++) {
    await page.mouse.move(canvas.x + 40, canvas.y + canvas.height / 2)
    await page.mouse.wheel(0, 100)
  }
  await expect.poll(() => canvasEl.getAttribute('data-layer')).toBe('painted')
  await page.mouse.move(canvas.x + 5, canvas.y + 5)
  // Nothing is worked with yet: no card is an element; the ones in view are painted.
  await expect.poll(() => page.locator('[data-test=chapter-canvas] .node').count()).toBe(0)
  expect(Number(await page.locator('[data-test=chapter-layer]').getAttribute('data-painted'))).toBeGreaterThan(3)

  // Click node_1 on the painted layer, add node_2 with Shift, drag both by node_1.
  const n1 = await centreOf(page, 'node_1')
  await page.mouse.click(n1.x, n1.y)
  const n2 = await centreOf(page, 'node_2')
  await page.keyboard.down('Shift')
  await page.mouse.click(n2.x, n2.y)
  await page.keyboard.up('Shift')
  await expect.poll(() => page.locator('.node.selected').count()).toBe(2)
  await dragBetween(page, n1, { x: n1.x + 20, y: n1.y + 70 })
  await page.waitForTimeout(SNAPSHOT_WAIT)

  // Link node_3 to node_1 from its handle, and node_4 to a new node on empty canvas, renamed at once.
  await dragBetween(page, await handleOf(page, 'node_3'), await centreOf(page, 'node_1'))
  await expect.poll(async () => (await storyChapter(page)).nodes.find((n: any) => n.id === 'node_3').connections).toEqual(['node_4', 'node_1'])
  const n4 = await centreOf(page, 'node_4')
  await dragBetween(page, await handleOf(page, 'node_4'), { x: n4.x + 30, y: n4.y + 150 })
  const rename = page.locator('[data-test=node-rename]')
  await rename.fill('Cellar')
  await rename.press('Enter')
  await expect.poll(async () => (await storyChapter(page)).nodes.some((n: any) => n.id === 'cellar')).toBe(true)
  await page.waitForTimeout(SNAPSHOT_WAIT)

  // Another drag, then undo takes back only that drag.
  const n5 = await centreOf(page, 'node_5')
  await dragBetween(page, n5, { x: n5.x + 30, y: n5.y + 90 })
  await page.waitForTimeout(SNAPSHOT_WAIT)
  await page.keyboard.press('Control+z')
  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=chapter-status]').textContent()).toBe('Saved')
  expect(await canvasEl.getAttribute('data-layer')).toBe('painted')
  const elementCards = await page.locator('[data-test=chapter-canvas] .node').count()
  await screenshot(page, `chapter-painted-${nodes.length}`)
  const saved = JSON.parse((await readStored(page, project, CHAPTER))!)
  expect(errors).toEqual([])
  await context.close()
  return { saved, elementCards }
}

test('edits on painted cards save the same nodes whether the chapter holds 20 or 2,000', async () => {
  const small = generatedNodes(20)
  const far = farNodes(1980)
  const few = await editAndSave(small, 'Small Painted')
  const many = await editAndSave([...small, ...far], 'Large Painted')

  const farIds = new Set(far.map((n) => n.id))
  expect(many.saved.nodes.filter((n: any) => !farIds.has(n.id))).toEqual(few.saved.nodes)
  expect(many.saved.nodes.filter((n: any) => farIds.has(n.id))).toEqual(JSON.parse(JSON.stringify(far)))

  // The edits happened: both selected nodes moved together, both links were made, the undone drag is undone.
  const at = (id: string) => few.saved.nodes.find((n: any) => n.id === id)
  const moved = (k: number) => [at(`node_${k}`).x - small[k].x, at(`node_${k}`).y - small[k].y]
  expect(moved(1)).toEqual(moved(2))
  expect(moved(1)[1]).toBeGreaterThan(100)
  expect(moved(5)).toEqual([0, 0])
  expect(at('node_3').connections).toEqual(['node_4', 'node_1'])
  expect(at('node_4').connections).toEqual(['node_5', 'cellar'])
  expect(at('cellar').y).toBeGreaterThan(small[4].y + 200)
  // Only the cards being worked with are elements, in either chapter.
  expect(many.elementCards).toBeLessThan(10)
}, 300_000)
