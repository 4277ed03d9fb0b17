import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, expect, test } from 'vitest'
import { useEditorStore } from '@/kit/editorStore'
import { useProjectFilesStore } from './projectFilesStore'
import { useProjectStore } from './projectStore'

beforeEach(() => {
  setActivePinia(createPinia())
})

function setup() {
  const workspace = useEditorStore()
  return { workspace, project: useProjectStore(), files: useProjectFilesStore() }
}

test('scene scripts, models and Spine files open only as text; unknown files open as text', () => {
  const { workspace, files } = setup()
  expect(files.openFile(['assets', 'scripts', 'menu.zvss'])).toBe(false)
  expect(files.openFile(['assets', 'spine', 'hero.json'])).toBe(false)
  expect(workspace.openFilesAndWindows).toEqual([])
  expect(files.openFile(['assets', 'scripts', 'menu.zvss'], true)).toBe(true)
  expect(files.openFile(['assets', 'notes.md'])).toBe(true)
  expect(workspace.openFilesAndWindows.map((w) => [w.id, w.editorType, w.extension])).toEqual([
    ['assets/scripts/menu.zvss', 'text', 'txt'],
    ['assets/notes.md', 'text', 'txt'],
  ])
})

test('kinds of a switched-off module do not open, except as text', () => {
  const { workspace, project, files } = setup()
  project.modules.narrative = false
  expect(files.openFile(['assets', 'chapters', 'one.zvcp'])).toBe(false)
  project.modules.spine = false
  expect(files.openFile(['assets', 'data', 'dialogue.json'], true)).toBe(true)
  expect(workspace.openFilesAndWindows.map((w) => w.id)).toEqual(['assets/data/dialogue.json'])
  workspace.openFilesAndWindows = []
  expect(files.openFile(['assets', 'world.zv3d'])).toBe(false)
  project.modules['3d'] = true
  expect(files.openFile(['assets', 'world.zv3d'])).toBe(true)
  expect(workspace.openFilesAndWindows.map((w) => w.editorType)).toEqual(['scene3d'])
})

test('each new window takes the next cascade slot, cycling through five; reopening takes none', () => {
  const { workspace, files } = setup()
  for (const name of ['a', 'b', 'c', 'd', 'e', 'f']) files.openFile(['assets', 'images', `${name}.png`])
  files.openFile(['assets', 'images', 'a.png'])
  workspace.openWindow('styleEditor')
  expect(workspace.openFilesAndWindows.map((w) => w.openPosition)).toEqual([0, 1, 2, 3, 4, 0, 1])
  expect(workspace.openFilesAndWindows.find((w) => w.id === 'styleEditor')).toMatchObject({ path: [], editorType: 'other', singleton: true })
})
