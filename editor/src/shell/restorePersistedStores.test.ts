// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest'
import { createPinia } from 'pinia'
import { nextTick } from 'vue'
import { flushPersistedStores } from '@/kit/persistence/persistedStore'
import { useProjectStore } from '@/project/projectStore'
import { useStoryStore } from '@/narrative/storyStore'
import { useSceneEditStore } from '@/scenes/editor/sceneEditStore'
import { useScene3DEditStore } from '@/scenes/scene3d/scene3dEditStore'
import { useEditorStore } from '@/kit/editorStore'
import { restorePersistedStores } from './restorePersistedStores'

beforeEach(() => localStorage.clear())

test('every persisted store is back from its own key before any window opens, and writes back after a change', async () => {
  const scenePath = ['assets', 'scenes', 'Title.zvsc']
  const modelPath = ['assets', 'models', 'Room.zv3d']
  localStorage.setItem('project', JSON.stringify({ projectName: 'Harbour' }))
  localStorage.setItem('editor', JSON.stringify({ projectSettingsTab: 'display', isFileManagerOpen: false }))
  localStorage.setItem('story', JSON.stringify({ editingChapter: { name: 'Quay', description: '', nodes: [], id: 'q', tags: [] }, editingNodeId: 'quay', chapterIsDirty: true }))
  localStorage.setItem('sceneEdit', JSON.stringify({ editingScenePath: scenePath, isDirty: true, selectedId: 'txt-1' }))
  localStorage.setItem('scene3dEdit', JSON.stringify({ editingScenePath: modelPath, isDirty: true, transformMode: 'scale' }))

  const pinia = createPinia()
  restorePersistedStores(pinia)

  expect(useProjectStore(pinia).projectName).toBe('Harbour')
  expect(useEditorStore(pinia)).toMatchObject({ projectSettingsTab: 'display', isFileManagerOpen: false })
  expect(useStoryStore(pinia)).toMatchObject({ editingNodeId: 'quay', chapterIsDirty: true })
  expect(useSceneEditStore(pinia)).toMatchObject({ editingScenePath: scenePath, isDirty: true, selectedId: 'txt-1' })
  expect(useScene3DEditStore(pinia)).toMatchObject({ editingScenePath: modelPath, isDirty: true, transformMode: 'scale' })

  useScene3DEditStore(pinia).setTransformMode('rotate')
  useSceneEditStore(pinia).selectedId = '__root__'
  // The scene editor writes its state at most once a second; leaving the page writes what waits.
  await nextTick()
  flushPersistedStores()
  expect(JSON.parse(localStorage.getItem('scene3dEdit')!).transformMode).toBe('rotate')
  expect(JSON.parse(localStorage.getItem('sceneEdit')!).selectedId).toBe('__root__')
})
