import { defineStore } from 'pinia'
import { ref } from 'vue'
import { persistStore } from './persistence/persistedStore'
import {
  CASCADE_SLOTS,
  closeWindow as closeIn,
  moveWindowToFront as raiseIn,
  openFileWindow as openFileIn,
  openToolWindow,
  setFileToBottom as toBottomIn,
  setFileToTop as toTopIn,
  type FileWindowRequest,
  type WindowEntry,
} from './windows/windowList'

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
    if (openFileIn(openFilesAndWindows.value, request, crypto.randomUUID(), nextSlot)) takeSlot()
  }

  function openWindow(tool: string): void {
    if (openToolWindow(openFilesAndWindows.value, tool, nextSlot)) takeSlot()
  }

  /** Forgets the open windows and the file manager's folder (a project was closed or another opened). */
  function resetWorkspace(): void {
    openFilesAndWindows.value = []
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
    closeWindow: (id: string) => closeIn(openFilesAndWindows.value, id),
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
