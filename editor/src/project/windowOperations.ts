import type { Ref } from 'vue'
import { fileExtension, fileKindOfExtension, opensAsSingleWindow, type FileKind } from './fileKinds'
import type { EnabledModules, ModuleId } from './projectModules'
import {
  CASCADE_SLOTS,
  closeWindow as closeIn,
  moveWindowToFront as raiseIn,
  openFileWindow,
  openToolWindow,
  setFileToBottom as toBottomIn,
  setFileToTop as toTopIn,
  type EditorType,
  type WindowEntry,
} from '@/kit/windows/windowList'

// The workspace's window operations, bound to the project state's window list. They live with the
// project state (its `openFile`, `openWindow`, …) because every subsystem opens windows through it.

/** File kinds that need a switched-on module before they open. */
const KIND_MODULE: Partial<Record<FileKind, ModuleId>> = {
  chapter: 'narrative',
  character: 'narrative',
  scene3d: '3d',
  model: '3d',
  spineSkeleton: 'spine',
  spineAtlas: 'spine',
}

/** Kinds that only ever open as text. */
const TEXT_ONLY: ReadonlySet<FileKind> = new Set(['sceneScript', 'model', 'spineSkeleton', 'spineAtlas'])

const EDITOR_TYPES: Partial<Record<FileKind, EditorType>> = {
  chapter: 'chapter',
  scene: 'scene',
  scene3d: 'scene3d',
  character: 'character',
  audio: 'audio',
  image: 'image',
  video: 'video',
  font: 'font',
}

export function createWindowOperations(windows: Ref<WindowEntry[]>, modules: Ref<EnabledModules>) {
  let nextSlot = 0
  const takeSlot = () => {
    const slot = nextSlot
    nextSlot = (nextSlot + 1) % CASCADE_SLOTS
    return slot
  }

  /**
   * Opens the window for a file. Returns false when the file does not open: scene scripts, models and
   * Spine files open only as text, and kinds of a switched-off module open only as text.
   */
  function openFile(path: string[], asText = false): boolean {
    const name = path[path.length - 1] ?? ''
    const extension = fileExtension(name)
    const kind = fileKindOfExtension(extension)
    // Any file can be read as text, whatever its kind's module; only its own editor needs the module.
    const module = KIND_MODULE[kind]
    if (module && !modules.value[module] && !asText) return false
    if (!asText && TEXT_ONLY.has(kind)) return false
    const editorType = asText ? undefined : EDITOR_TYPES[kind]
    const request = editorType
      ? { path: [...path], extension, editorType, singleton: opensAsSingleWindow(kind) }
      : { path: [...path], extension: 'txt', editorType: 'text' as const, singleton: false }
    // The slot is only used up when a window is actually added.
    const slot = nextSlot
    if (openFileWindow(windows.value, request, crypto.randomUUID(), slot)) takeSlot()
    return true
  }

  function openWindow(tool: string): void {
    if (openToolWindow(windows.value, tool, nextSlot)) takeSlot()
  }

  return {
    openFile,
    openWindow,
    moveWindowToFront: (id: string) => raiseIn(windows.value, id),
    closeWindow: (id: string) => closeIn(windows.value, id),
    setFileToTop: (id: string) => toTopIn(windows.value, id),
    setFileToBottom: (id: string) => toBottomIn(windows.value, id),
  }
}
