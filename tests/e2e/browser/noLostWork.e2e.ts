// An author's work is not lost behind their back, in the built editor in Chromium on a Blank Project
// in the browser's private storage: a scene that embeds a broken sub-scene opens and saves as itself,
// a save over a file that another program changed since it was opened asks first, a save asked for
// while a scene loads writes nothing, an edit typed during a save stays unsaved, and unsaved work
// held from an earlier session meets a changed file with a question.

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

/**
 * Puts a gate in front of the project backend's reads or writes of files whose path ends with
 * `suffix`: while the gate is shut they wait. Every write that reaches the backend is recorded.
 */
function gateBackend(page: Page, kind: 'readFileRaw' | 'writeFile', suffix: string): Promise<void> {
  return withProjectStores(
    page,
    `(project, [kind, suffix]) => {
      const backend = project.activeBackend
      const w = window
      w.__writes ??= []
      if (!w.__wroteRecorded) {
        w.__wroteRecorded = true
        const write = backend.writeFile.bind(backend)
        backend.writeFile = async (path, data) => {
          if (w.__gateKind === 'writeFile' && path.join('/').endsWith(w.__gateSuffix)) {
            w.__held = (w.__held ?? 0) + 1
            await w.__gate
          }
          w.__writes.push(path.join('/'))
          return write(path, data)
        }
        const read = backend.readFileRaw.bind(backend)
        backend.readFileRaw = async (path) => {
          if (w.__gateKind === 'readFileRaw' && path.join('/').endsWith(w.__gateSuffix)) {
            w.__held = (w.__held ?? 0) + 1
            await w.__gate
          }
          return read(path)
        }
      }
      w.__gateKind = kind
      w.__gateSuffix = suffix
      w.__gate = new Promise((resolve) => (w.__openGate = resolve))
    }`,
    [kind, suffix],
  )
}

/** How many reads or writes have waited at the gate. */
const heldAtGate = (page: Page) => page.evaluate(() => (window as unknown as { __held?: number }).__held ?? 0)
const openGate = (page: Page) => page.evaluate(() => (window as unknown as { __openGate: () => void }).__openGate())
const writesTo = (page: Page, suffix: string) => page.evaluate((s) => ((window as unknown as { __writes?: string[] }).__writes ?? []).filter((p) => p.endsWith(s)).length, suffix)

const sceneFile = (children: unknown[]) =>
  JSON.stringify({ version: 1, name: 'Main', description: '', root: { ...node('__root__', 'container', { w: 1280, h: 720 }), children } }, null, 2)

/** Calls a sceneEdit store action in the page. */
const sceneEdit = (page: Page, source: string) =>
  page.evaluate((src) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, unknown> } } } } }).__vue_app__
    return (new Function(`return (${src})`)() as (s: unknown) => unknown)(app.config.globalProperties.$pinia._s.get('sceneEdit'))
  }, source)

test('Ctrl+S pressed while a scene is still loading writes nothing; once loaded, it saves', async () => {
  const { context, page } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Slow Tale')
  const original = sceneFile([node('hello', 'text', { props: { content: 'Hello there' } })])
  await withProjectStores(page, `(project, text) => project.createFile(['assets', 'scenes'], 'Main.zvsc', text)`, original)
  await gateBackend(page, 'readFileRaw', 'Main.zvsc')
  await withProjectStores(page, `(project) => { project.isFileManagerOpen = false; project.openFile(['assets', 'scenes', 'Main.zvsc']) }`)
  const sceneWindow = page.locator('.zv-window').last()
  await sceneWindow.locator('.zv-window-title').click()
  await page.keyboard.press('Control+s')
  await page.waitForTimeout(300)
  // The problems check may be reading the new file too; what matters is that the scene is still loading.
  expect(await heldAtGate(page)).toBeGreaterThanOrEqual(1)
  expect(await page.locator('[data-test=scene-stage]').count()).toBe(0)
  expect(await writesTo(page, 'Main.zvsc')).toBe(0)

  await openGate(page)
  await page.locator('[data-test=scene-stage]').waitFor()
  await expect.poll(() => page.locator('[data-test=tree-row] .se-row-name').allTextContents()).toEqual(['hello'])
  expect(await readStored(page, 'Slow Tale', ['assets', 'scenes', 'Main.zvsc'])).toBe(original)
  // The same key does save once the scene is there, so the refusal above was the loading state's.
  await sceneEdit(page, `(s) => s.addNode('__root__', 'container')`)
  await sceneWindow.locator('.zv-window-title').click()
  await page.keyboard.press('Control+s')
  await expect.poll(() => writesTo(page, 'Main.zvsc')).toBe(1)
  await expect.poll(async () => JSON.parse((await readStored(page, 'Slow Tale', ['assets', 'scenes', 'Main.zvsc']))!).root.children.length).toBe(2)
  await context.close()
})

test('an edit typed while a character is being saved stays unsaved and is saved next', async () => {
  const { context, page } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Hero Tale')
  const path = ['assets', 'characters', 'hero.zvch']
  const hero = JSON.stringify({ key: 'hero', name: 'Hero', description: '', tags: [], variants: {}, properties: {} })
  await withProjectStores(page, `(project, text) => project.createFile(['assets', 'characters'], 'hero.zvch', text)`, hero)
  await withProjectStores(page, `(project, path) => { project.isFileManagerOpen = false; project.openFile(path) }`, path)
  const form = page.locator('[data-test=character-editor]')
  await form.locator('[data-test=character-name]').fill('Hero One')

  await gateBackend(page, 'writeFile', 'hero.zvch')
  await form.locator('[data-test=character-save]').click()
  await expect.poll(() => heldAtGate(page)).toBe(1)
  await form.locator('[data-test=character-notes]').fill('typed during the save')
  await openGate(page)
  await expect.poll(async () => JSON.parse((await readStored(page, 'Hero Tale', path))!).name).toBe('Hero One')
  expect(JSON.parse((await readStored(page, 'Hero Tale', path))!).description).toBe('')
  // Still unsaved: the window says so and the workspace knows.
  await expect.poll(() => form.locator('[data-test=character-save]').getAttribute('class')).toContain('is-primary')
  expect(await withProjectStores(page, `(project) => project.hasUnsavedWork`)).toBe(true)

  await form.locator('[data-test=character-save]').click()
  await expect.poll(async () => JSON.parse((await readStored(page, 'Hero Tale', path))!).description).toBe('typed during the save')
  await expect.poll(() => form.locator('[data-test=character-save]').getAttribute('class')).not.toContain('is-primary')
  await context.close()
})

test.each([
  ['Keep my changes', 'held'],
  ['Load from disk', 'disk'],
] as const)('a scene with unsaved changes from an earlier session whose file changed on disk asks: %s', async (answer, wins) => {
  const { context, page } = await newPage(editor.browser)
  const project = `Held Tale ${wins}`
  await openEditorWithBlankProject(page, editor.url, project)
  const path = ['assets', 'scenes', 'Main.zvsc']
  await withProjectStores(page, `(project, text) => project.createFile(['assets', 'scenes'], 'Main.zvsc', text)`, sceneFile([node('mine', 'container')]))
  await withProjectStores(page, `(project, path) => { project.isFileManagerOpen = false; project.openFile(path) }`, path)
  await page.locator('[data-test=scene-stage]').waitFor()
  await sceneEdit(page, `(s) => s.deleteNode('mine')`)
  await expect.poll(() => page.locator('[data-test=tree-row]').count()).toBe(0)
  await page.waitForTimeout(500) // the held state reaches local storage

  const pulled = sceneFile([node('pulled', 'container')])
  await writeStored(page, project, path, pulled)
  // Leaving asks (unsaved work); the test leaves anyway, as an author who reloads on purpose.
  page.on('dialog', (dialog) => void dialog.accept())
  await page.reload()
  const ask = page.getByRole('dialog', { name: 'Unsaved Changes from an Earlier Session' })
  await ask.waitFor({ timeout: 20_000 })
  expect(await ask.textContent()).toContain('"Main.zvsc"')
  await ask.getByRole('button', { name: answer }).click()
  await page.locator('[data-test=scene-stage]').waitFor()
  const names = () => page.locator('[data-test=tree-row] .se-row-name').allTextContents()
  if (wins === 'held') {
    // The author's deletion is still there, still unsaved, and the pulled file is untouched.
    await expect.poll(names).toEqual([])
    expect(await sceneEdit(page, `(s) => s.isDirty`)).toBe(true)
  } else {
    await expect.poll(names).toEqual(['pulled'])
    expect(await sceneEdit(page, `(s) => s.isDirty`)).toBe(false)
  }
  expect(await readStored(page, project, path)).toBe(pulled)
  await context.close()
})

test('a variable whose write fails stays shown as unsaved with the reason, "Save now" writes it, and closing asks', async () => {
  const { context, page } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Vars Tale')
  await withProjectStores(
    page,
    `(project) => {
      const backend = project.activeBackend
      const write = backend.writeFile.bind(backend)
      backend.writeFile = async (path, data) => {
        if (window.__failVariables && path.join('/') === 'variables.json') throw new Error('disk full')
        return write(path, data)
      }
    }`,
  )
  const failWrites = (on: boolean) => page.evaluate((v) => ((window as unknown as { __failVariables: boolean }).__failVariables = v), on)
  const inFile = async () => JSON.parse((await readStored(page, 'Vars Tale', ['variables.json']).catch(() => '{}')) || '{}')
  await page.getByRole('button', { name: 'Variables Manager' }).click()
  const manager = page.locator('[data-test=variables-manager]')
  async function add(name: string, value: string) {
    await manager.locator('[data-test=variable-add]').click()
    await manager.locator('[data-test=variable-name]').fill(name)
    await manager.locator('[data-test=variable-type-number]').click()
    await manager.locator('[data-test=variable-value]').fill(value)
    await manager.locator('[data-test=variable-save]').click()
  }
  await add('gold', '3')
  await expect.poll(inFile).toEqual({ gold: 3 })

  await failWrites(true)
  await add('silver', '5')
  const failed = page.getByRole('dialog', { name: 'Cannot Save Variable' })
  await failed.waitFor()
  expect(await failed.textContent()).toContain('disk full')
  await failed.getByRole('button').last().click()
  await manager.getByRole('button', { name: 'Cancel' }).click()
  // The card is there, the strip says it is not saved and why, and the file is as it was.
  await manager.locator('[data-test=variable-card-silver]').waitFor()
  expect(await manager.locator('[data-test=document-unsaved]').textContent()).toContain('disk full')
  expect(await inFile()).toEqual({ gold: 3 })
  expect(await withProjectStores(page, `(project) => project.hasUnsavedWork`)).toBe(true)

  // Closing the window asks instead of dropping the change.
  const window = page.locator('.zv-window', { has: manager })
  await window.getByRole('button', { name: 'Close' }).click()
  const ask = page.getByRole('dialog', { name: 'Unsaved Changes' })
  await ask.waitFor()
  await ask.getByRole('button', { name: 'Cancel' }).click()
  await expect.poll(() => ask.count()).toBe(0)
  expect(await manager.count()).toBe(1)

  await failWrites(false)
  await manager.locator('[data-test=document-save]').click()
  await expect.poll(inFile).toEqual({ gold: 3, silver: 5 })
  await expect.poll(() => manager.locator('[data-test=document-unsaved]').count()).toBe(0)
  expect(await withProjectStores(page, `(project) => project.hasUnsavedWork`)).toBe(false)
  await context.close()
})
