// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, expect, test } from 'vitest'
import { useProjectStore } from '../projectStore'
import { useFileIndexStore } from '../fileIndexStore'
import { desktopFixture, memoryFixture, type BackendFixture } from '../backends/testing/backendFixtures'
import { useFileManagerStore } from './fileManagerStore'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})
afterEach(() => {
  delete window.zarvokHost
})

async function open(fx: BackendFixture, files: Record<string, string>) {
  const id = await fx.makeProjectFolder('Tale')
  await fx.put(id, ['project.json'], '{"name":"Tale"}')
  for (const [path, content] of Object.entries(files)) await fx.put(id, path.split('/'), content)
  const project = useProjectStore()
  expect(await project.openProject(id, fx.backend)).toBe(true)
  const fm = useFileManagerStore()
  await fm.init()
  return { project, fm, id }
}

const listed = (fm: ReturnType<typeof useFileManagerStore>) => fm.entries.map((e) => e.name)
const treeNames = (fm: ReturnType<typeof useFileManagerStore>) => fm.treeRows.map((r) => `${'  '.repeat(r.depth)}${r.name}${r.hasChildren === false ? '' : r.open ? ' -' : ' +'}`)

test('dragging two files and a folder onto a folder moves only the files; their index entries follow', async () => {
  const { project, fm } = await open(memoryFixture(), { 'assets/a.png': 'A', 'assets/b.txt': 'B', 'assets/old/keep.txt': 'K', 'assets/new/x.txt': 'X' })
  const idOf = (path: string) => useFileIndexStore().fileMetas.find((m) => m.path === path)?.id
  const aId = idOf('assets/a.png')
  expect(listed(fm)).toEqual(['new', 'old', 'a.png', 'b.txt'])
  fm.setSelection(['assets/a.png', 'assets/b.txt', 'assets/old'])
  const dragged = fm.startDrag(fm.entries.find((e) => e.name === 'a.png')!)
  expect(dragged.map((e) => e.name).sort()).toEqual(['a.png', 'b.txt', 'old'])
  expect(await fm.move(dragged, ['assets', 'new'])).toEqual({ ok: true })
  expect(listed(fm)).toEqual(['new', 'old'])
  expect(fm.selection.size).toBe(0)
  expect(idOf('assets/new/a.png')).toBe(aId)
  expect(useFileIndexStore().fileMetas.map((m) => m.path).sort()).toEqual(['assets/new/a.png', 'assets/new/b.txt', 'assets/new/x.txt', 'assets/old/keep.txt'])
})

test('moving onto a taken name: refused and reported by default, or replacing, or keeping both as chosen', async () => {
  const { fm } = await open(memoryFixture(), {
    'assets/a.png': 'NEW-A',
    'assets/b.png': 'NEW-B',
    'assets/c.png': 'NEW-C',
    'assets/t/a.png': 'OLD-A',
    'assets/t/b.png': 'OLD-B',
    'assets/t/c.png': 'OLD-C',
    'assets/t/c (2).png': 'OLD-C2',
  })
  const fx = () => useProjectStore().activeBackend!
  const text = async (path: string) => (await fx().readFileRaw(path.split('/'))) ?? null
  const metaPaths = () => useFileIndexStore().fileMetas.map((m) => m.path).sort()
  const file = (name: string) => fm.entries.find((e) => e.name === name)!
  const target = ['assets', 't']
  expect(await fm.moveClashes([file('a.png'), file('b.png')], target)).toEqual(['a.png', 'b.png'])

  const refused = await fm.move([file('a.png')], target)
  expect(refused.ok).toBe(false)
  expect([await text('assets/a.png'), await text('assets/t/a.png')]).toEqual(['NEW-A', 'OLD-A'])

  expect(await fm.move([file('a.png')], target, 'replace')).toEqual({ ok: true })
  expect([await text('assets/a.png'), await text('assets/t/a.png')]).toEqual([null, 'NEW-A'])

  expect(await fm.move([file('b.png'), file('c.png')], target, 'keepBoth')).toEqual({ ok: true })
  expect(await text('assets/t/b.png')).toBe('OLD-B')
  expect(await text('assets/t/b (2).png')).toBe('NEW-B')
  expect(await text('assets/t/c (2).png')).toBe('OLD-C2')
  expect(await text('assets/t/c (3).png')).toBe('NEW-C')
  expect(metaPaths()).toEqual(['assets/t/a.png', 'assets/t/b (2).png', 'assets/t/b.png', 'assets/t/c (2).png', 'assets/t/c (3).png', 'assets/t/c.png'])
})

test('the tree: rows whose folders have no sub-folders lose their mark; renaming and deleting folders refresh rows and history', async () => {
  const { fm } = await open(memoryFixture(), { 'assets/images/bg/sky.png': 'S', 'assets/audio/x.mp3': 'M' })
  await expect.poll(() => treeNames(fm)).toEqual(['assets -', '  audio', '  images +'])

  await fm.openFolder(['assets', 'images'])
  await fm.openFolder(['assets', 'images', 'bg'])
  expect(treeNames(fm)).toEqual(['assets -', '  audio', '  images -', '    bg'])
  const bg = { name: 'bg', kind: 'directory' as const, fullPath: ['assets', 'images', 'bg'], containingPath: ['assets', 'images'], id: 'assets/images/bg' }
  expect(await fm.rename(bg, 'sky')).toEqual({ ok: true })
  expect(fm.currentPath).toEqual(['assets', 'images', 'sky'])
  expect(treeNames(fm)).toEqual(['assets -', '  audio', '  images -', '    sky'])
  await fm.back()
  expect(fm.currentPath).toEqual(['assets', 'images'])
  await fm.forward()
  expect(listed(fm)).toEqual(['sky.png'])

  // Deleting the folder being shown (from its tree row) goes back to its parent.
  const images = { name: 'images', kind: 'directory' as const, fullPath: ['assets', 'images'], containingPath: ['assets'], id: 'assets/images' }
  expect(await fm.remove([images])).toEqual({ ok: true })
  expect(fm.currentPath).toEqual(['assets'])
  expect(listed(fm)).toEqual(['audio'])
  expect(treeNames(fm)).toEqual(['assets -', '  audio'])
  expect(fm.mayGoForward).toBe(false)
})

test('the assets folder itself is never deleted or renamed', async () => {
  const { fm, project } = await open(memoryFixture(), { 'assets/a.txt': 'A' })
  await fm.openFolder([])
  const assets = fm.entries.find((e) => e.name === 'assets')!
  expect(await fm.remove([assets])).toEqual({ ok: true })
  expect((await fm.rename(assets, 'stuff')).ok).toBe(false)
  expect(await project.activeBackend!.fileExists(['assets', 'a.txt'])).toBe(true)
})

test('on the desktop, Download and Open Location show the entry in its folder', async () => {
  const fx = desktopFixture()
  window.zarvokHost = fx.bridge
  const { fm, id } = await open(fx, { 'assets/images/a.png': 'A' })
  expect(fm.desktop).toBe(true)
  await fm.openFolder(['assets', 'images'])
  const a = fm.entries[0]
  expect(await fm.download([a])).toEqual({ ok: true })
  expect(await fm.reveal(a)).toEqual({ ok: true })
  const reveals = fx.bridge.calls.filter((c) => c.command === 'opener.revealItemInDir').map((c) => c.args?.path)
  expect(reveals).toEqual([`${id}/assets/images/a.png`, `${id}/assets/images/a.png`])
  // a file gone meanwhile is reported, not thrown
  fx.bridge.nodes.delete(`${id}/assets/images/a.png`)
  expect(await fm.reveal(a)).toMatchObject({ ok: false, message: `Could not show "a.png" in the system's file browser.` })
})
