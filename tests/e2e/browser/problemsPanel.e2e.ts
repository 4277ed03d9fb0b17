// The Problems panel lists every problem of the project grouped by file: a link to a node that does
// not exist shows with its code, and clicking it opens the chapter with that node in the node editor.

import { expect, test } from 'vitest'
import { createBlankProject, readStoredJson, storedProjects, useServedEditor, writeStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()
const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

test('a link to a missing node is listed with its code, and clicking it opens the node', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await page.goto(editor.url)
  await createBlankProject(page, 'Problem Links')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  const [folder] = await storedProjects(page)
  // another program adds a second node whose link points nowhere
  const chapter = await readStoredJson<{ nodes: Array<Record<string, unknown>> }>(page, folder, CHAPTER)
  const start = chapter.nodes[0]
  start.content = `${String(start.content ?? '')} <link hall>Go on</link>`
  chapter.nodes.push({ ...start, id: 'hall', isStartNode: false, x: Number(start.x ?? 0) + 300, content: 'To <link cellar>the cellar</link>.' })
  await writeStored(page, folder, CHAPTER, JSON.stringify(chapter, null, 2))

  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Problems' }).click()
  const panel = page.locator('[data-test=problems-panel]')
  await panel.waitFor()
  await panel.locator('[data-test=problems-refresh]').click()
  const broken = panel.locator('[data-test=problem][data-code=ZV2001]')
  await broken.waitFor()
  expect(await broken.count()).toBe(1)
  expect(await broken.getAttribute('data-node')).toBe('hall')
  expect(await broken.textContent()).toContain('cellar')
  // grouped under its file
  expect(await panel.locator('[data-test=problems-file][data-path="assets/chapters/first_chapter.zvcp"] [data-code=ZV2001]').count()).toBe(1)
  await screenshot(page, 'problems-panel')

  await broken.click()
  await page.locator('[data-test=chapter-editor]').waitFor()
  const nodeEditor = page.locator('[data-test=node-editor-window]')
  await nodeEditor.waitFor()
  await expect.poll(() => nodeEditor.locator('.cm-content').textContent(), { timeout: 5000 }).toContain('the cellar')

  // the chapter marks the node with its problems and draws its link to nowhere as broken
  await page.evaluate(() => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('story').editingNodeId = null
  })
  await nodeEditor.waitFor({ state: 'detached' })
  const badge = page.locator('[data-node-id="hall"] [data-test=node-problems]')
  await badge.waitFor()
  expect(await badge.getAttribute('data-severity')).toBe('error')
  expect(await badge.textContent()).toContain('1')
  expect(await page.locator('[data-node-id="start"] [data-test=node-problems]').count()).toBe(0)
  expect(await page.locator('[data-test=broken-edge]').count()).toBe(1)
  expect(await page.locator('[data-test=broken-edge] path').first().evaluate((p) => getComputedStyle(p).strokeDasharray)).not.toBe('none')
  await screenshot(page, 'chapter-problem-badges-dark')
  const theme = async (name: 'Light' | 'Dark') => {
    await page.getByRole('button', { name: 'Project menu' }).click()
    await page.getByRole('menuitem', { name: 'Theme' }).hover()
    await page.getByRole('menuitem', { name }).click()
  }
  const openPanel = async () => {
    await page.getByRole('button', { name: 'Project menu' }).click()
    await page.getByRole('menuitem', { name: 'Problems' }).click()
    await panel.waitFor()
  }
  await theme('Light')
  await screenshot(page, 'chapter-problem-badges-light')
  await openPanel()
  await screenshot(page, 'problems-panel-light')
  await page.getByRole('dialog', { name: 'Problems' }).getByRole('button', { name: 'Close' }).click()
  await panel.waitFor({ state: 'detached' })

  // narrow: the chapter fills the screen; its view is reset to show the cards
  await page.setViewportSize({ width: 390, height: 800 })
  await page.locator('[data-test=reset-view]').click()
  await page.locator('[data-node-id="hall"] [data-test=node-problems]').waitFor()
  await screenshot(page, 'chapter-problem-badges-narrow-light')
  await theme('Dark')
  await screenshot(page, 'chapter-problem-badges-narrow-dark')
  await openPanel()
  await screenshot(page, 'problems-panel-narrow-dark')
  await theme('Light')
  await screenshot(page, 'problems-panel-narrow-light')
  expect(errors).toEqual([])
  await context.close()
})
