// An author's work is not lost behind their back, in the built editor in Chromium on a Blank Project
// in the browser's private storage: a scene that embeds a broken sub-scene opens and saves as itself,
// and a save over a file that another program changed since it was opened asks first.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, withProjectStores, useServedEditor, readStored, writeStored } from '../support/editorProject'
import { newPage } from '../support/browser'

const editor = useServedEditor()

const node = (id: string, type: string, extra: Record<string, unknown> = {}) => ({
  name: id,
  id,
  type,
  visible: true,
  userSelect: true,
  x: 20,
  y: 20,
  w: 200,
  h: 100,
  rotation: 0,
  opacity: 1,
  zIndex: 0,
  props: {},
  children: [],
  ...extra,
})

test('a scene embedding a sub-scene whose children hold null opens, names the broken sub-scene, and saves as itself', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Sub Tale')
  const sub = {
    version: 1,
    name: 'Box',
    description: '',
    root: { ...node('__root__', 'container', { w: 1280, h: 720 }), children: [null, { ...node('part', 'container'), children: [null] }] },
  }
  const outer = {
    version: 1,
    name: 'Main',
    description: '',
    refImage: { path: '' },
    root: {
      ...node('__root__', 'container', { w: 1280, h: 720 }),
      children: [node('scene-1', 'scene', { props: { scenePath: 'assets/sub scenes/Box.zvsc' } }), node('text-1', 'text', { props: { content: 'Hello there' } })],
    },
  }
  const outerText = JSON.stringify(outer, null, 2)
  await withProjectStores(
    page,
    `async (project, [sub, outer]) => {
      await project.createFile(['assets', 'sub scenes'], 'Box.zvsc', sub)
      await project.createFile(['assets', 'scenes'], 'Main.zvsc', outer)
      project.isFileManagerOpen = false
      project.openFile(['assets', 'scenes', 'Main.zvsc'])
    }`,
    [JSON.stringify(sub), outerText],
  )
  await page.locator('[data-test=scene-stage]').waitFor()
  // The broken sub-scene says what is wrong with it; the rest of the scene is there.
  await expect.poll(() => page.locator('[data-test=scene-stage]').textContent()).toContain('sub-scene unreadable')
  expect(await page.locator('[data-test=scene-stage]').textContent()).toContain('Hello there')
  expect(await page.locator('[data-test=scene-unreadable]').count()).toBe(0)
  expect(await page.locator('[data-test=tree-row] .se-row-name').allTextContents()).toEqual(['scene-1', 'text-1'])

  // Saving writes the author's scene, never an empty one.
  await page.locator('[data-test=scene-save]').click()
  await page.waitForTimeout(300)
  const written = JSON.parse((await readStored(page, 'Sub Tale', ['assets', 'scenes', 'Main.zvsc']))!)
  expect(written.root.children.map((c: { id: string }) => c.id)).toEqual(['scene-1', 'text-1'])
  expect(JSON.parse((await readStored(page, 'Sub Tale', ['assets', 'sub scenes', 'Box.zvsc']))!).root.children[0]).toBeNull()
  expect(errors.filter((e) => !/sub-scene|fitInstanceToContent/i.test(e))).toEqual([])
  await context.close()
})

test('saving over a file changed on disk since it was opened asks Reload, Overwrite or Cancel', async () => {
  const { context, page } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Disk Tale')
  const path = ['assets', 'notes.txt']
  await withProjectStores(page, `(store) => store.createFile(['assets'], 'notes.txt', 'mine\\n')`)
  await withProjectStores(page, `(store, path) => store.openFile(path)`, path)
  const text = page.locator('.zv-window', { has: page.locator('.zv-window-title', { hasText: 'Text - notes.txt' }) })
  await expect.poll(() => text.locator('[data-test=text-stats]').count()).toBe(1)
  await text.getByRole('button', { name: 'Enable editing' }).click()
  await text.locator('.cm-content').click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type('my edit')

  await writeStored(page, 'Disk Tale', path, 'written by another program\n')
  await page.keyboard.press('Control+s')
  const ask = page.getByRole('dialog', { name: 'File Changed on Disk' })
  await ask.waitFor()
  expect(await ask.textContent()).toContain('"notes.txt" was changed on disk')
  await ask.getByRole('button', { name: 'Cancel' }).click()
  await page.waitForTimeout(200)
  expect(await readStored(page, 'Disk Tale', path)).toBe('written by another program\n')

  await page.keyboard.press('Control+s')
  await page.getByRole('dialog', { name: 'File Changed on Disk' }).getByRole('button', { name: 'Overwrite' }).click()
  await expect.poll(() => readStored(page, 'Disk Tale', path)).toBe('mine\nmy edit')
  // Its own save is not taken for someone else's change.
  await text.locator('.cm-content').click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type('!')
  await page.keyboard.press('Control+s')
  await expect.poll(() => readStored(page, 'Disk Tale', path)).toBe('mine\nmy edit!')
  expect(await page.getByRole('dialog', { name: 'File Changed on Disk' }).count()).toBe(0)

  // Reload takes the file from disk and drops the edit.
  await page.keyboard.type('?')
  await writeStored(page, 'Disk Tale', path, 'pulled\n')
  await page.keyboard.press('Control+s')
  await page.getByRole('dialog', { name: 'File Changed on Disk' }).getByRole('button', { name: 'Reload' }).click()
  await expect.poll(() => text.locator('.cm-content').textContent()).toBe('pulled')
  expect(await readStored(page, 'Disk Tale', path)).toBe('pulled\n')
  await context.close()
})
