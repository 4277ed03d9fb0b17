// The workspace's list of the project's characters, read from the asset index: every character file
// wherever it lies, with the key and variants its last save recorded there.

import type { FileMeta } from '@/project/fileMetas'
import type { ProjectPath } from '@/project/backends/projectBackend'
import { splitPath } from '@/project/backends/projectPaths'

export interface CharacterRow {
  path: ProjectPath
  /** The file's base name: what the file browser and the window title show. */
  name: string
  /** '' for a file never saved with a key. */
  key: string
  variants: string[]
  /** The folder below "assets", "/"-joined, to tell apart two files of the same name. */
  folder: string
}

export function characterRows(metas: readonly FileMeta[]): CharacterRow[] {
  return metas
    .filter((m) => m.type === 'character')
    .map((m) => ({
      path: splitPath(m.path),
      name: m.name,
      key: typeof m.props.key === 'string' ? m.props.key : '',
      variants: Array.isArray(m.props.variants) ? m.props.variants.filter((v): v is string => typeof v === 'string') : [],
      folder: m.containingPath.slice(1).join('/'),
    }))
    .sort((a, b) => a.name.localeCompare(b.name, undefined, { sensitivity: 'base' }) || a.folder.localeCompare(b.folder))
}

/** Where a character created from the list goes: its own folder under assets/characters, beside its images. */
export function newCharacterPath(fileName: string): ProjectPath {
  const dot = fileName.lastIndexOf('.')
  const base = dot > 0 ? fileName.slice(0, dot) : fileName
  return ['assets', 'characters', base, fileName]
}

/** The names already used in assets/characters (folders and files), which a new character must not take. */
export function namesTakenInCharacters(metas: readonly FileMeta[]): string[] {
  const taken = new Set<string>()
  for (const m of metas) {
    const segments = splitPath(m.path)
    if (segments.length >= 3 && segments[0] === 'assets' && segments[1] === 'characters') taken.add(segments[2])
  }
  return [...taken]
}
