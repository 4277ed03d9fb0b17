// Names typed by the author for new and renamed entries, and the typed files the file manager creates.

import { isSafeName } from '../backends/projectPaths'
import { t } from '@/kit/catalogue'
import type { ModuleId } from '../projectModules'

/** The project files the file manager creates from templates, with their extensions and creators. */
export const CREATABLE_FILES = {
  scene: { extension: 'zvsc', creator: 'createSceneFile' },
  scene3d: { extension: 'zv3d', creator: 'createScene3DFile', module: '3d' },
  chapter: { extension: 'zvcp', creator: 'createChapterFile', module: 'narrative' },
  character: { extension: 'zvch', creator: 'createCharacterFile', module: 'narrative' },
  sceneScript: { extension: 'zvss', creator: 'createSceneScriptFile' },
} as const satisfies Record<string, { extension: string; creator: string; module?: ModuleId }>

export type CreatableFile = keyof typeof CREATABLE_FILES

/** The order the "Create" menus list them in. */
export const CREATABLE_ORDER: readonly CreatableFile[] = ['scene', 'scene3d', 'chapter', 'character', 'sceneScript']

/** Whether the project's modules allow creating that kind of file. */
export function mayCreate(kind: CreatableFile, modules: Partial<Record<ModuleId, boolean>>): boolean {
  const module = (CREATABLE_FILES[kind] as { module?: ModuleId }).module
  return !module || !!modules[module]
}

/** The file name for a typed entry: "intro" → "intro.zvcp"; an entry already ending in the extension keeps it. */
export function typedFileName(entry: string, kind: CreatableFile): string {
  const name = entry.trim()
  const ext = '.' + CREATABLE_FILES[kind].extension
  return name.toLowerCase().endsWith(ext) && name.length > ext.length ? name : name + ext
}

/**
 * Why `name` cannot be used in a folder holding `taken` (names compared without regard to case, as
 * some disks do), or null when it can. `own` is the entry's present name when renaming.
 */
export function entryNameProblem(name: string, taken: readonly string[], own?: string): string | null {
  const trimmed = name.trim()
  if (trimmed === '') return t('fileManager.name.empty')
  if (!isSafeName(trimmed)) return t('fileManager.name.invalid')
  const lower = trimmed.toLowerCase()
  if (taken.some((n) => n !== own && n.toLowerCase() === lower)) return t('fileManager.name.taken', { name: trimmed })
  return null
}
