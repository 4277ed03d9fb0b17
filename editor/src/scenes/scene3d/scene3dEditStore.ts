import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { persistStore } from '@/kit/persistence/persistedStore'
import { ROOT_ID } from '../nodeIds'
import { fieldsPass, isNodeTree, isPath, isRecord } from '../storedShapes'
import { environmentDefaults, IDENTITY_TRANSFORM_3D, TRANSFORM_MODES, type Scene3DFileFields, type Scene3DNode, type TransformMode } from './scene3dTypes'

// The 3D scene editing state ("scene3dEdit"): the 3D scene being edited as an in-memory copy, its
// selection and transform tool. It is mirrored in local storage after every change, so unsaved work
// survives a restart and is resumed when the same file is opened again.

export const PERSISTED_SCENE3D_FIELDS = [
  'editingScenePath',
  'isDirty',
  'selectedId',
  'transformMode',
  'sceneRoot',
  'fileMeta',
  'sceneProjectId',
] as const

/** The root a 3D scene starts from before its file is read: an empty group with the default environment. */
export function emptyRoot3D(): Scene3DNode {
  return {
    id: ROOT_ID,
    name: 'Scene',
    type: 'group',
    visible: true,
    ...IDENTITY_TRANSFORM_3D,
    props: environmentDefaults(),
    children: [],
  }
}

function emptyFileMeta3D(): Scene3DFileFields {
  return { version: 1, name: '', description: '' }
}

/**
 * Whether a stored entry has the shape this store writes (absent fields take their defaults). A
 * half-valid entry is not trusted in part: resuming a path with a broken tree would show an empty
 * scene that saving writes over the file.
 */
export function isWellFormedEntry(saved: Record<string, unknown>): boolean {
  return fieldsPass(saved, {
    editingScenePath: (v) => v === null || isPath(v),
    isDirty: (v) => typeof v === 'boolean',
    selectedId: (v) => typeof v === 'string',
    transformMode: (v) => TRANSFORM_MODES.includes(v as TransformMode),
    sceneRoot: isNodeTree,
    fileMeta: (v) => isRecord(v) && typeof v.version === 'number' && typeof v.name === 'string' && typeof v.description === 'string',
    sceneProjectId: (v) => v === null || typeof v === 'string',
  })
}

export const useScene3DEditStore = defineStore('scene3dEdit', () => {
  const editingScenePath = ref<string[] | null>(null)
  const isDirty = ref(false)
  const selectedId = ref<string>(ROOT_ID)
  const transformMode = ref<TransformMode>('translate')
  const sceneRoot = ref<Scene3DNode>(emptyRoot3D())
  const fileMeta = ref<Scene3DFileFields>(emptyFileMeta3D())
  /** The project the held scene belongs to: a path alone would match the same path in another project. */
  const sceneProjectId = ref<string | null>(null)

  let quiet = 0
  /** Runs a change of the whole state that is not the author's edit (opening, restoring, saving). */
  function silently<T>(fn: () => T): T {
    quiet++
    try {
      return fn()
    } finally {
      quiet--
    }
  }

  // Any change to the tree or the file fields marks the scene changed.
  watch(
    [sceneRoot, fileMeta],
    () => {
      if (quiet === 0) isDirty.value = true
    },
    { deep: true, flush: 'sync' },
  )

  /** Whether the held state is that of this file of this project, so opening it resumes the state. */
  function holds(path: readonly string[], projectId: string | null): boolean {
    const held = editingScenePath.value
    return !!held && held.length === path.length && held.every((p, i) => p === path[i]) && sceneProjectId.value === (projectId || null)
  }

  /** Starts editing a file's content: the previous state is dropped and the scene is unchanged. */
  function begin(path: readonly string[], projectId: string | null, root: Scene3DNode, file: Scene3DFileFields): void {
    silently(() => {
      editingScenePath.value = [...path]
      sceneProjectId.value = projectId || null
      sceneRoot.value = root
      fileMeta.value = { ...file }
      selectedId.value = ROOT_ID
      isDirty.value = false
    })
  }

  /** Forgets the held scene (the window closed or its changes were discarded). */
  function clear(): void {
    silently(() => {
      editingScenePath.value = null
      sceneProjectId.value = null
      sceneRoot.value = emptyRoot3D()
      fileMeta.value = emptyFileMeta3D()
      selectedId.value = ROOT_ID
      isDirty.value = false
    })
  }

  function markSaved(): void {
    isDirty.value = false
  }

  function setTransformMode(mode: TransformMode): void {
    if (TRANSFORM_MODES.includes(mode)) transformMode.value = mode
  }

  function select(id: string): void {
    selectedId.value = id
  }

  return {
    editingScenePath,
    isDirty,
    selectedId,
    transformMode,
    sceneRoot,
    fileMeta,
    sceneProjectId,
    holds,
    begin,
    clear,
    markSaved,
    setTransformMode,
    select,
    silently,
  }
})

export type Scene3DEditStore = ReturnType<typeof useScene3DEditStore>

/** Mirrors the 3D scene editing state in local storage (key "scene3dEdit"); a corrupt entry reads as defaults. */
export function persistScene3DEditStore(store: Scene3DEditStore = useScene3DEditStore()): void {
  store.silently(() => persistStore(store, 'scene3dEdit', [...PERSISTED_SCENE3D_FIELDS], isWellFormedEntry))
}
