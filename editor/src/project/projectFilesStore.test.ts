// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, test } from 'vitest'
import { useProjectStore } from './projectStore'
import { useProjectFilesStore } from './projectFilesStore'
import { useEditorStore } from '@/kit/editorStore'
import { memoryFixture } from './backends/testing/backendFixtures'
import type { DirEntry } from './backends/projectBackend'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

function entry(path: string, kind: 'file' | 'directory' = 'file'): DirEntry {
  const fullPath = path.split('/')
  return { name: fullPath[fullPath.length - 1], fullPath, containingPath: fullPath.slice(0, -1), id: path, kind }
}

async function project(files: Record<string, string>) {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  await fx.put(id, ['project.json'], '{"name":"Tale"}')
  for (const [path, content] of Object.entries(files)) await fx.put(id, path.split('/'), content)
  expect(await useProjectStore().openProject(id, fx.backend)).toBe(true)
  const files$ = useProjectFilesStore()
  const workspace = useEditorStore()
  const windowOn = (path: string) => workspace.openFilesAndWindows.find((w) => w.path.join('/') === path)
  const open = (path: string, asText = false) => {
    expect(files$.openFile(path.split('/'), asText)).toBe(true)
    return windowOn(path)!.id
  }
  const pathOf = (id: string) => workspace.openFilesAndWindows.find((w) => w.id === id)?.path.join('/')
  return { files: files$, workspace, open, pathOf, read: (path: string) => fx.read(id, path.split('/')) }
}

describe('windows follow the files they show', () => {
  test('a rename of a file or of a folder above it retargets its windows; tool windows stay as they are', async () => {
    const p = await project({ 'assets/notes/a.txt': 'A', 'assets/notes/deep/b.png': 'B', 'assets/chapters/c.zvcp': '{}' })
    const text = p.open('assets/notes/a.txt')
    const picture = p.open('assets/notes/deep/b.png')
    const chapter = p.open('assets/chapters/c.zvcp')
    p.workspace.openWindow('styleEditor')

    expect(await p.files.renameEntry(entry('assets/notes/a.txt'), 'renamed.md')).toBe(true)
    expect(p.pathOf(text)).toBe('assets/notes/renamed.md')
    expect(await p.files.renameEntry(entry('assets/notes', 'directory'), 'papers')).toBe(true)
    expect(p.pathOf(text)).toBe('assets/papers/renamed.md')
    expect(p.pathOf(picture)).toBe('assets/papers/deep/b.png')
    expect(p.pathOf(chapter)).toBe('assets/chapters/c.zvcp')
    expect(p.pathOf('styleEditor')).toBe('')

    // Opening the renamed file finds its window; a new file under the old name gets its own.
    p.files.openFile(['assets', 'papers', 'renamed.md'], true)
    expect(p.workspace.openFilesAndWindows.filter((w) => w.editorType === 'text')).toHaveLength(1)
    await p.files.createFile(['assets', 'notes'], 'a.txt', 'new')
    p.files.openFile(['assets', 'notes', 'a.txt'], true)
    expect(p.workspace.openFilesAndWindows.filter((w) => w.editorType === 'text').map((w) => w.path.join('/')).sort()).toEqual([
      'assets/notes/a.txt',
      'assets/papers/renamed.md',
    ])
  })

  test('a moved file takes its window along', async () => {
    const p = await project({ 'assets/a.txt': 'A', 'assets/images/.keep': '' })
    const text = p.open('assets/a.txt', true)
    expect(await p.files.moveEntries([entry('assets/a.txt')], ['assets', 'images'])).toBe(true)
    expect(p.pathOf(text)).toBe('assets/images/a.txt')
  })

  test('deleting closes clean windows; a window with unsaved changes stays, read-only, and cannot write the file back', async () => {
    const p = await project({ 'assets/notes/a.txt': 'A', 'assets/notes/b.txt': 'B', 'assets/other.txt': 'O' })
    const clean = p.open('assets/notes/a.txt', true)
    const unsaved = p.open('assets/notes/b.txt', true)
    const elsewhere = p.open('assets/other.txt', true)
    p.workspace.setWindowUnsaved(unsaved, true)
    expect(p.workspace.hasUnsavedWork).toBe(true)

    expect(await p.files.deleteEntries([entry('assets/notes', 'directory')])).toBe(true)
    expect(p.pathOf(clean)).toBeUndefined()
    expect(p.pathOf(unsaved)).toBe('assets/notes/b.txt')
    expect(p.workspace.isOrphaned(unsaved)).toBe(true)
    expect(p.pathOf(elsewhere)).toBe('assets/other.txt')

    await expect(p.files.writeTextFile(['assets', 'notes', 'b.txt'], 'typed')).rejects.toThrow(/deleted/)
    expect(await p.read('assets/notes/b.txt')).toBeNull()
    await p.files.writeTextFile(['assets', 'other.txt'], 'still fine')
    expect(await p.read('assets/other.txt')).toBe('still fine')

    p.workspace.closeWindow(unsaved)
    expect(p.workspace.hasUnsavedWork).toBe(false)
  })
})
