// @vitest-environment happy-dom
import { beforeEach, expect, test, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { emptyRoot3D, persistScene3DEditStore, useScene3DEditStore } from './scene3dEditStore'
import type { Scene3DNode } from './scene3dTypes'

const PATH = ['assets', 'models', 'Room.zv3d']

/** A fresh editor session: a new store restored from local storage, as at start-up. */
function restart() {
  setActivePinia(createPinia())
  const store = useScene3DEditStore()
  persistScene3DEditStore(store)
  return store
}

function roomRoot(): Scene3DNode {
  const root = emptyRoot3D()
  root.name = 'Room'
  root.children.push({ ...emptyRoot3D(), id: 'mes-1a2b3c4d-5e6f', name: 'Box', type: 'mesh', props: { shape: 'cube' }, children: [] })
  return root
}

beforeEach(() => {
  localStorage.clear()
  vi.restoreAllMocks()
})

test('unsaved 3D work survives a restart: tree, file fields, selection, tool and the changed flag', () => {
  const first = restart()
  first.begin(PATH, 'proj-1', roomRoot(), { version: 1, name: 'Room', description: '' })
  expect(first.isDirty).toBe(false)
  first.sceneRoot.children[0].x = 2.5
  first.fileMeta.description = 'A small room'
  first.select('mes-1a2b3c4d-5e6f')
  first.setTransformMode('rotate')
  expect(first.isDirty).toBe(true)

  const second = restart()
  expect(second.editingScenePath).toEqual(PATH)
  expect(second.isDirty).toBe(true)
  expect(second.selectedId).toBe('mes-1a2b3c4d-5e6f')
  expect(second.transformMode).toBe('rotate')
  expect(second.sceneRoot.children[0]).toMatchObject({ name: 'Box', x: 2.5 })
  expect(second.fileMeta).toEqual({ version: 1, name: 'Room', description: 'A small room' })
  expect(second.holds(PATH, 'proj-1')).toBe(true)
  // The same path in another project is another file.
  expect(second.holds(PATH, 'proj-2')).toBe(false)
})

test('a saved scene comes back unchanged, and restoring is not counted as an edit', () => {
  const first = restart()
  first.begin(PATH, 'proj-1', roomRoot(), { version: 1, name: 'Room', description: '' })
  first.sceneRoot.children[0].y = 1
  first.markSaved()
  const second = restart()
  expect(second.isDirty).toBe(false)
  expect(second.sceneRoot.children[0].y).toBe(1)
  second.setTransformMode('skew' as never)
  expect(second.transformMode).toBe('translate')
})

test.each([
  ['not JSON', '{"editingScenePath": ['],
  ['not an object', '"Room.zv3d"'],
  ['a path that is a string', JSON.stringify({ editingScenePath: 'assets/models/Room.zv3d', isDirty: true })],
  ['a root without children', JSON.stringify({ editingScenePath: PATH, isDirty: true, sceneRoot: { id: '__root__', type: 'group', props: {} } })],
  ['a broken node deep in the tree', JSON.stringify({ editingScenePath: PATH, isDirty: true, sceneRoot: { ...emptyRoot3D(), children: [{ id: 'x', type: 'mesh' }] } })],
  ['an unknown transform tool', JSON.stringify({ editingScenePath: PATH, isDirty: true, transformMode: 'skew' })],
  ['file fields of the wrong kind', JSON.stringify({ editingScenePath: PATH, isDirty: true, fileMeta: ['Room'] })],
])('a corrupt entry (%s) reads as the defaults', (_label, stored) => {
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  localStorage.setItem('scene3dEdit', stored)
  const store = restart()
  expect(store.editingScenePath).toBeNull()
  expect(store.isDirty).toBe(false)
  expect(store.selectedId).toBe('__root__')
  expect(store.transformMode).toBe('translate')
  expect(store.sceneRoot).toEqual(emptyRoot3D())
  expect(store.fileMeta).toEqual({ version: 1, name: '', description: '' })
  expect(store.holds(PATH, null)).toBe(false)
})
