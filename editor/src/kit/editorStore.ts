import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { persistStore } from './persistence/persistedStore'
import {
  CASCADE_SLOTS,
  closeWindow as closeIn,
  frontOrder,
  moveWindowToFront as raiseIn,
  openFileWindow as openFileIn,
  openToolWindow,
  setFileToBottom as toBottomIn,
  setFileToTop as toTopIn,
  type FileWindowRequest,
  type WindowEntry,
} from './windows/windowList'

// The kit knows no project paths module; these two small helpers keep it that way.
const isWithin = (path: readonly string[], prefix: readonly string[]) => path.length >= prefix.length && prefix.every((s, i) => path[i] === s)
const sameNames = (a: readonly string[], b: readonly string[]) => a.length === b.length && isWithin(a, b)
function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : ''
}

/** The workspace's fields that outlive a reload (local-storage key "editor"). */
export const PERSISTED_EDITOR_FIELDS = [
  'showBuildPanel',
  'showGitWindow',
  'projectSettingsTab',
  'isFileManagerOpen',
  'fileManagerHeight',
  'isAnimationWindowOpen',
  'animationWindowHeight',
  'currentPath',
  'openFilesAndWindows',
] as const

/**
 * The workspace's own state: its open windows, the panels and their sizes, and the file manager's
 * folder. It knows nothing of projects; what opens in a window for a project file is decided where
 * file kinds are known, which then asks for the window here.
 */
export const useEditorStore = defineStore('editor', () => {
  const showBuildPanel = ref(false)
  const showGitWindow = ref(false)
  /** The tab the project settings window opens on. */
  const projectSettingsTab = ref('project')
  const isFileManagerOpen = ref(true)
  const fileManagerHeight = ref(240)
  const isAnimationWindowOpen = ref(false)
  const animationWindowHeight = ref(280)
  /** The folder the file manager shows. */
  const currentPath = ref<string[]>(['assets'])
  const openFilesAndWindows = ref<WindowEntry[]>([])

  // New windows cascade through a few slots; a slot is used up only when a window is actually added.
  let nextSlot = 0
  const takeSlot = () => {
    nextSlot = (nextSlot + 1) % CASCADE_SLOTS
  }

  function openFileWindow(request: FileWindowRequest): void {
    const list = openFilesAndWindows.value
    if (request.editorType === 'text') {
      // A text window is keyed by the path it opened on; after a rename it shows another path, so
      // it is found by what it shows, and a new file at its old path gets a window of its own.
      const showing = list.find((w) => w.editorType === 'text' && sameNames(w.path, request.path))
      if (showing) {
        raiseIn(list, showing.id)
        return
      }
      const joined = request.path.join('/')
      if (list.some((w) => w.id === joined)) {
        list.push({ id: crypto.randomUUID(), ...request, path: [...request.path], order: frontOrder(list) + 1, openPosition: nextSlot })
        takeSlot()
        return
      }
    }
    if (openFileIn(list, request, crypto.randomUUID(), nextSlot)) takeSlot()
  }

  function openWindow(tool: string): void {
    if (openToolWindow(openFilesAndWindows.value, tool, nextSlot)) takeSlot()
  }

  /**
   * Windows whose editor reported changes not yet written. Editors report through
   * `setWindowUnsaved`; the workspace asks before anything that would drop them (closing the
   * project, leaving the page) and keeps such windows open when their file is deleted.
   */
  const unsavedWindows = ref(new Set<string>())
  /** Windows whose file was deleted while they held unsaved changes: read-only, with a notice. */
  const orphanedWindows = ref(new Set<string>())

  function setWindowUnsaved(id: string, unsaved: boolean): void {
    if (unsaved === unsavedWindows.value.has(id)) return
    if (unsaved) unsavedWindows.value.add(id)
    else unsavedWindows.value.delete(id)
  }

  const hasUnsavedWork = computed(() => openFilesAndWindows.value.some((w) => unsavedWindows.value.has(w.id)))

  /** File windows (not tool windows, whose path is empty) that show `path` or a file below it. */
  const windowsWithin = (path: readonly string[]) =>
    path.length === 0 ? [] : openFilesAndWindows.value.filter((w) => w.path.length > 0 && isWithin(w.path, path))

  /** A file or folder moved from `from` to `to`: every window showing it, or a file below it, follows. */
  function entryMoved(from: readonly string[], to: readonly string[]): void {
    for (const w of windowsWithin(from)) {
      w.path = [...to, ...w.path.slice(from.length)]
      // Text windows show any file as text whatever its name.
      if (w.editorType !== 'text') w.extension = extensionOf(w.path[w.path.length - 1] ?? '')
    }
  }

  /**
   * A file or folder was deleted: windows showing it (or a file below it) close, except those with
   * unsaved changes, which stay open read-only so that nothing typed is lost without a word.
   */
  function entryDeleted(path: readonly string[]): void {
    for (const w of windowsWithin(path)) {
      if (unsavedWindows.value.has(w.id)) orphanedWindows.value.add(w.id)
      else closeWindow(w.id)
    }
  }

  const isOrphaned = (id: string) => orphanedWindows.value.has(id)
  /** Whether an open window shows `path` after its file was deleted (such a window may not write it back). */
  const isOrphanedPath = (path: readonly string[]) => openFilesAndWindows.value.some((w) => orphanedWindows.value.has(w.id) && sameNames(w.path, path))

  function closeWindow(id: string): void {
    closeIn(openFilesAndWindows.value, id)
    unsavedWindows.value.delete(id)
    orphanedWindows.value.delete(id)
  }

  /** Forgets the open windows and the file manager's folder (a project was closed or another opened). */
  function resetWorkspace(): void {
    openFilesAndWindows.value = []
    unsavedWindows.value.clear()
    orphanedWindows.value.clear()
    currentPath.value = ['assets']
  }

  return {
    showBuildPanel,
    showGitWindow,
    projectSettingsTab,
    isFileManagerOpen,
    fileManagerHeight,
    isAnimationWindowOpen,
    animationWindowHeight,
    currentPath,
    openFilesAndWindows,
    openFileWindow,
    openWindow,
    moveWindowToFront: (id: string) => raiseIn(openFilesAndWindows.value, id),
    closeWindow,
    unsavedWindows,
    setWindowUnsaved,
    hasUnsavedWork,
    entryMoved,
    entryDeleted,
    isOrphaned,
    isOrphanedPath,
    setFileToTop: (id: string) => toTopIn(openFilesAndWindows.value, id),
    setFileToBottom: (id: string) => toBottomIn(openFilesAndWindows.value, id),
    resetWorkspace,
  }
})

export type EditorStore = ReturnType<typeof useEditorStore>

/** Earlier versions kept the workspace's fields with the project state; they move over once. */
function carryOverFromProjectState(storage: Storage): void {
  try {
    const project = JSON.parse(storage.getItem('project') ?? 'null') as Record<string, unknown> | null
    if (!project || typeof project !== 'object' || !('openFilesAndWindows' in project)) return
    const editor = (JSON.parse(storage.getItem('editor') ?? 'null') as Record<string, unknown> | null) ?? {}
    if (typeof editor !== 'object' || 'openFilesAndWindows' in editor) return
    for (const field of PERSISTED_EDITOR_FIELDS) if (field in project && !(field in editor)) editor[field] = project[field]
    storage.setItem('editor', JSON.stringify(editor))
  } catch (err) {
    console.warn('earlier workspace state could not be carried over:', err)
  }
}

export function persistEditorStore(store: EditorStore = useEditorStore()): void {
  if (globalThis.localStorage) carryOverFromProjectState(globalThis.localStorage)
  persistStore(store, 'editor', [...PERSISTED_EDITOR_FIELDS], (saved) => {
    const windows = saved.openFilesAndWindows
    const path = saved.currentPath
    return (windows === undefined || Array.isArray(windows)) && (path === undefined || (Array.isArray(path) && path.every((s) => typeof s === 'string')))
  })
}
