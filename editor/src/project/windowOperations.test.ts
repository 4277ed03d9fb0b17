import { expect, test } from 'vitest'
import { ref } from 'vue'
import { defaultModules } from './projectModules'
import { createWindowOperations } from './windowOperations'
import type { WindowEntry } from '@/kit/windows/windowList'

function setup() {
  const windows = ref<WindowEntry[]>([])
  const modules = ref(defaultModules())
  return { windows, modules, ops: createWindowOperations(windows, modules) }
}

test('scene scripts, models and Spine files open only as text; unknown files open as text', () => {
  const { windows, ops } = setup()
  expect(ops.openFile(['assets', 'scripts', 'menu.zvss'])).toBe(false)
  expect(ops.openFile(['assets', 'spine', 'hero.json'])).toBe(false)
  expect(windows.value).toEqual([])
  expect(ops.openFile(['assets', 'scripts', 'menu.zvss'], true)).toBe(true)
  expect(ops.openFile(['assets', 'notes.md'])).toBe(true)
  expect(windows.value.map((w) => [w.id, w.editorType, w.extension])).toEqual([
    ['assets/scripts/menu.zvss', 'text', 'txt'],
    ['assets/notes.md', 'text', 'txt'],
  ])
})

test('kinds of a switched-off module do not open, except as text', () => {
  const { windows, modules, ops } = setup()
  modules.value.narrative = false
  expect(ops.openFile(['assets', 'chapters', 'one.zvcp'])).toBe(false)
  modules.value.spine = false
  expect(ops.openFile(['assets', 'data', 'dialogue.json'], true)).toBe(true)
  expect(windows.value.map((w) => w.id)).toEqual(['assets/data/dialogue.json'])
  windows.value = []
  expect(ops.openFile(['assets', 'world.zv3d'])).toBe(false)
  modules.value['3d'] = true
  expect(ops.openFile(['assets', 'world.zv3d'])).toBe(true)
  expect(windows.value.map((w) => w.editorType)).toEqual(['scene3d'])
})

test('each new window takes the next cascade slot, cycling through five; reopening takes none', () => {
  const { windows, ops } = setup()
  for (const name of ['a', 'b', 'c', 'd', 'e', 'f']) ops.openFile(['assets', 'images', `${name}.png`])
  ops.openFile(['assets', 'images', 'a.png'])
  ops.openWindow('styleEditor')
  expect(windows.value.map((w) => w.openPosition)).toEqual([0, 1, 2, 3, 4, 0, 1])
  expect(windows.value.find((w) => w.id === 'styleEditor')).toMatchObject({ path: [], editorType: 'other', singleton: true })
})
