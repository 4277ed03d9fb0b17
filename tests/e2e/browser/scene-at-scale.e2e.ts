// The scene editor moves a dragged node's element alone while the gesture lasts and keeps its tree
// out of deep watches; none of that may change what an edit does. The same selecting, dragging, adding
// and undo/redo on a 20-node scene and on the same 20 nodes inside a 1,000-node scene must save the
// same nodes, and the 980 other nodes must come out as they went in.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, readStored, useServedEditor, withProjectStores, writeStored } from '../support/editorProject'
import { newPage } from '../support/browser'
import { centreKidId, generatedScene } from '../support/generatedScene'

const editor = useServedEditor()
const SCENE = ['assets', 'scenes', 'Scale.zvsc']
const SNAPSHOT_WAIT = 650

type Doc = { root: { children: Record<string, any>[] } } & Record<string, any>

/** The 20-node scene, alone or drawn over 980 other nodes (earlier in the tree, so below it on the canvas). */
function scene(withOthers: boolean): Doc {
  const doc = generatedScene(20) as Doc
  if (!withOthers) return doc
  const others = (generatedScene(980) as Doc).root.children
  const renamed = JSON.parse(JSON.stringify(others).replace(/"id":"(grp|kid)-/g, '"id":"far-$1-'))
  doc.root.children = [...renamed, ...doc.root.children]
  return doc
}

const sceneEdit = (page: Page, source: string) =>
  page.evaluate((src) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, unknown> } } } } }).__vue_app__
    return (new Function(`return (${src})`)() as (s: unknown) => unknown)(app.config.globalProperties.$pinia._s.get('sceneEdit'))
  }, source)

/** Generated node IDs differ between runs: they are numbered in the order they appear. */
function withStableIds(value: unknown): unknown {
  const seen = new Map<string, string>()
  return JSON.parse(JSON.stringify(value).replace(/"id":"([a-z0-9]{3}-[0-9a-f-]{13})"/g, (_m, id: string) => `"id":"new-${seen.get(id) ?? (seen.set(id, String(seen.size)), seen.size - 1)}"`))
}

async function editScene(withOthers: boolean): Promise<{ saved: Doc; dirtyAfterSave: boolean; selected: unknown }> {
  const { context, page, errors } = await newPage(editor.browser)
  const name = withOthers ? 'Big Scene' : 'Small Scene'
  await openEditorWithBlankProject(page, editor.url, name)
  await withProjectStores(page, `async (project) => { await project.createSceneFile(${JSON.stringify(SCENE)}) }`)
  await writeStored(page, name, SCENE, JSON.stringify(scene(withOthers), null, 2))
  await withProjectStores(page, `async (project) => {
    project.isFileManagerOpen = false
    project.openFile(${JSON.stringify(SCENE)})
  }`)
  const target = page.locator(`[data-test=scene-stage] [data-node-id="${centreKidId(0)}"]`)
  await target.waitFor()
  await page.waitForTimeout(300)

  // The press selects the topmost node under the pointer (a second press there would step to the
  // node below it), and dragging moves it by 80, 40 screen pixels.
  const box = (await target.boundingBox())!
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
  await page.mouse.move(at.x, at.y)
  await page.mouse.down()
  await expect.poll(() => sceneEdit(page, '(s) => s.selectedId')).toBe(centreKidId(0))
  for (let i = 1; i <= 8; i++) await page.mouse.move(at.x + i * 10, at.y + i * 5)
  await page.mouse.up()
  await page.waitForTimeout(SNAPSHOT_WAIT)
  expect(await sceneEdit(page, `(s) => s.sceneRoot.children.at(-2).children[4].x`)).toBeGreaterThan(scene(false).root.children[0].children[4].x + 20)

  // Add a text inside the dragged box from its row's menu (the press revealed the row in the tree).
  await page.locator('[data-test=tree-row] .se-row-name', { hasText: /^Box 0\.4$/ }).click({ button: 'right' })
  await page.locator('.zv-menu-item', { hasText: 'Add Object' }).first().hover()
  await page.locator('.zv-menu-item', { hasText: /^\s*Text\s*$/ }).first().click()
  await page.waitForTimeout(SNAPSHOT_WAIT)
  expect(await sceneEdit(page, `(s) => s.sceneRoot.children.at(-2).children[4].children.length`)).toBe(1)

  // Undo takes the text away, then the drag; redo brings both back.
  await page.keyboard.press('Control+z')
  await expect.poll(() => sceneEdit(page, `(s) => s.sceneRoot.children.at(-2).children[4].children.length`)).toBe(0)
  await page.keyboard.press('Control+z')
  await expect.poll(() => sceneEdit(page, `(s) => s.sceneRoot.children.at(-2).children[4].x`)).toBe(scene(false).root.children[0].children[4].x)
  await page.keyboard.press('Control+Shift+z')
  await page.keyboard.press('Control+Shift+z')
  await expect.poll(() => sceneEdit(page, `(s) => s.sceneRoot.children.at(-2).children[4].children.length`)).toBe(1)

  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  const saved = JSON.parse((await readStored(page, name, SCENE))!) as Doc
  const dirtyAfterSave = (await sceneEdit(page, '(s) => s.isDirty')) as boolean
  const selected = await sceneEdit(page, '(s) => s.selectedId')
  expect(errors).toEqual([])
  await context.close()
  return { saved, dirtyAfterSave, selected }
}

test('select, drag, add, undo and redo give the same saved nodes in a 1,000-node scene as in a 20-node one', async () => {
  const small = await editScene(false)
  const big = await editScene(true)
  expect(small.dirtyAfterSave).toBe(false)
  expect(big.dirtyAfterSave).toBe(false)
  expect(big.selected).toEqual(small.selected)
  const ours = (doc: Doc) => withStableIds(doc.root.children.slice(-2))
  // The drag moved the box by 80, 40 screen pixels: something, and the same in both.
  const movedBox = small.saved.root.children[0].children[4]
  expect(movedBox.x).toBeGreaterThan(scene(false).root.children[0].children[4].x + 20)
  expect(movedBox.children).toHaveLength(1)
  expect(ours(big.saved)).toEqual(ours(small.saved))
  expect(big.saved.root.children.slice(0, -2)).toEqual(scene(true).root.children.slice(0, -2))
  expect(big.saved.root.children).toHaveLength(100)
}, 240_000)
