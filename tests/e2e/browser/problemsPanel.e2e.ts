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
  expect(errors).toEqual([])
  await context.close()
})
