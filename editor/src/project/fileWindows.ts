import type { FileWindowRequest } from '@/kit/windows/windowList'
import { fileExtension, fileKindOfExtension, opensAsSingleWindow, type FileKind } from './fileKinds'
import type { EnabledModules, ModuleId } from './projectModules'

// Which window a project file opens in: the workspace only keeps windows, the file kinds and the
// project's modules decide what a file opens as.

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

const EDITOR_TYPES: Partial<Record<FileKind, FileWindowRequest['editorType']>> = {
  chapter: 'chapter',
  scene: 'scene',
  scene3d: 'scene3d',
  character: 'character',
  audio: 'audio',
  image: 'image',
  video: 'video',
  font: 'font',
}

/**
 * The window a file opens in, or null when it does not open: scene scripts, models and Spine files
 * open only as text, and kinds of a switched-off module open only as text.
 */
export function fileWindowRequest(path: string[], asText: boolean, modules: EnabledModules): FileWindowRequest | null {
  const name = path[path.length - 1] ?? ''
  const extension = fileExtension(name)
  const kind = fileKindOfExtension(extension)
  // Any file can be read as text, whatever its kind's module; only its own editor needs the module.
  const module = KIND_MODULE[kind]
  if (module && !modules[module] && !asText) return null
  if (!asText && TEXT_ONLY.has(kind)) return null
  const editorType = asText ? undefined : EDITOR_TYPES[kind]
  return editorType
    ? { path: [...path], extension, editorType, singleton: opensAsSingleWindow(kind) }
    : { path: [...path], extension: 'txt', editorType: 'text', singleton: false }
}
