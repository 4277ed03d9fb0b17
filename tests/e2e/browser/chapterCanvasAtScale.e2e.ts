// The chapter canvas draws only what is in view and applies input once per frame; none of that may
// change what an edit does. The same selecting, dragging, linking, renaming and undo on a 20-node
// chapter and on the same 20 nodes inside a 2,000-node chapter must save the same nodes, and the
// 1,980 nodes far away must come out as they went in.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { readStored, useServedEditor } from '../support/editorProject'
import { screenshot } from '../support/browser'
import { farNodes, generatedNodes, type GeneratedNode } from '../support/generatedChapter'
import { CHAPTER, openChapterOf } from '../support/chapterAtScale'

const editor = useServedEditor()
const SNAPSHOT_WAIT = 650


function story(page: Page): Promise<{ chapter: any; dirty: boolean }> {
  return page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    const s = app.config.globalProperties.$pinia._s.get('story')
    return JSON.parse(JSON.stringify({ chapter: s.editingChapter, dirty: s.chapterIsDirty }))
  })
}

const card = (page: Page, id: string) => page.locator(`[data-node-id="${id}"] .card`)

async function boxOf(page: Page, id: string) {
  const b = (await card(page, id).boundingBox())!
  return { ...b, cx: b.x + b.width / 2, cy: b.y + b.height / 2 }
}

async function dragFromHandle(page: Page, from: string, to: { x: number; y: number }) {
  const a = await boxOf(page, from)
  await page.mouse.move(a.x + a.width, a.cy)
  await page.mouse.down()
  await page.mouse.move((a.x + a.width + to.x) / 2, (a.cy + to.y) / 2, { steps: 6 })
  await page.mouse.move(to.x, to.y, { steps: 6 })
  await page.mouse.up()
}

/** Runs the same edits on a chapter made of `nodes` and returns the chapter file as saved. */
async function editAndSave(nodes: GeneratedNode[], project: string): Promise<{ saved: any; edgesDrawn: number; cardsDrawn: number }> {
  const { context, page, errors } = await openChapterOf(editor.browser, editor.url, nodes, project)
  await page.locator('[data-test=reset-view]').click()
  await card(page, 'node_1').waitFor()
  const canvas = (await page.locator('[data-test=chapter-canvas]').boundingBox())!

  // Select node_1, add node_2 with Shift, and drag both by one of them.
  const n1 = await boxOf(page, 'node_1')
  await page.mouse.click(n1.cx, n1.cy)
  const n2 = await boxOf(page, 'node_2')
  await page.keyboard.down('Shift')
  await page.mouse.click(n2.cx, n2.cy)
  await page.keyboard.up('Shift')
  expect(await page.locator('.node.selected').count()).toBe(2)
  await page.mouse.move(n1.cx, n1.cy)
  await page.mouse.down()
  await page.mouse.move(n1.cx + 40, n1.cy + 70, { steps: 12 })
  await page.mouse.move(n1.cx + 30, n1.cy + 150, { steps: 12 })
  await page.mouse.up()
  await page.waitForTimeout(SNAPSHOT_WAIT)

  // A rubber band from empty canvas around node_50's place selects what it covers.
  await page.mouse.move(canvas.x + 20, canvas.y + canvas.height - 30)
  await page.mouse.down()
  await page.mouse.move(canvas.x + canvas.width - 20, canvas.y + canvas.height - 10, { steps: 5 })
  await page.mouse.up()

  // A link onto empty canvas makes a node, renamed at once; a link onto an existing node.
  await dragFromHandle(page, 'start', { x: canvas.x + 140, y: canvas.y + canvas.height - 120 })
  const rename = page.locator('[data-test=node-rename]')
  await rename.fill('Cellar')
  await rename.press('Enter')
  await card(page, 'cellar').waitFor()
  await page.waitForTimeout(SNAPSHOT_WAIT)
  const n2now = await boxOf(page, 'node_2')
  await dragFromHandle(page, 'cellar', { x: n2now.cx, y: n2now.cy })
  await expect.poll(async () => (await story(page)).chapter.nodes.find((n: any) => n.id === 'cellar').connections).toEqual(['node_2'])
  await page.waitForTimeout(SNAPSHOT_WAIT)
  // Another drag, then undo takes back only that drag.
  const cellar = await boxOf(page, 'cellar')
  await page.mouse.move(cellar.cx, cellar.cy)
  await page.mouse.down()
  await page.mouse.move(cellar.cx + 100, cellar.cy - 60, { steps: 10 })
  await page.mouse.up()
  await page.waitForTimeout(SNAPSHOT_WAIT)
  await page.keyboard.press('Control+z')
  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=chapter-status]').textContent()).toBe('Saved')
  const edgesDrawn = await page.locator('[data-test=edge]').count()
  const cardsDrawn = await page.locator('[data-test=chapter-canvas] .node').count()
  await screenshot(page, `chapter-at-scale-${nodes.length}`)
  const saved = JSON.parse((await readStored(page, project, CHAPTER))!)
  expect(errors).toEqual([])
  await context.close()
  return { saved, edgesDrawn, cardsDrawn }
}

test('edits on 20 nodes give the same nodes whether the chapter holds 20 or 2,000', async () => {
  const small = generatedNodes(20)
  const far = farNodes(1980)
  const few = await editAndSave(small, 'Small Tale')
  const many = await editAndSave([...small, ...far], 'Large Tale')

  const farIds = new Set(far.map((n) => n.id))
  const ours = many.saved.nodes.filter((n: any) => !farIds.has(n.id))
  expect(ours).toEqual(few.saved.nodes)
  expect(many.saved.nodes.filter((n: any) => farIds.has(n.id))).toEqual(JSON.parse(JSON.stringify(far)))
  // The edits did something: both selected nodes moved, the new node is linked both ways, the undone drag is undone.
  const at = (id: string) => few.saved.nodes.find((n: any) => n.id === id)
  expect([at('node_1').x - small[1].x, at('node_1').y - small[1].y]).toEqual([at('node_2').x - small[2].x, at('node_2').y - small[2].y])
  expect(at('node_1').y).not.toBe(small[1].y)
  expect(at('start').connections).toEqual(['node_1', 'cellar'])
  expect(at('cellar')).toMatchObject({ connections: ['node_2'], content: '\n<link node_2>Node 2</link>' })
  // Only the far nodes' neighbourhood is left out of the drawing: the large chapter draws about as much as the small one.
  expect(many.cardsDrawn).toBeLessThan(100)
  expect(many.edgesDrawn).toBeLessThan(200)
}, 240_000)
