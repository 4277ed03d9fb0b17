// Writing an imported story into the project: one chapter file in assets/chapters (replacing an
// earlier import of the same story) and, for Ren'Py, a character file per declared speaker. The
// editor's store and the command line both run this, each with its own way of indexing new files.

import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'
import { isSafeName, joinPath } from '@/project/backends/projectPaths'
import { serialiseChapter, type ChapterDocument } from '../chapterDocument'
import { characterToText } from '../characters/characterDocument'
import { MAX_STORY_FILE_BYTES } from './importedChapter'
import { importRenpy, type ImportedCharacter } from './renpyImport'
import { importTwine, type TwineHtmlReader } from './twineImport'

export type StoryKind = 'twine' | 'renpy'

/** Which importer reads a file, by its extension; null for files that are no story. */
export function storyKindOf(fileName: string): StoryKind | null {
  const ext = /\.([^.]+)$/.exec(fileName)?.[1]?.toLowerCase()
  if (ext === 'twee' || ext === 'tw' || ext === 'html' || ext === 'htm' || ext === 'txt') return 'twine'
  if (ext === 'rpy') return 'renpy'
  return null
}

export interface StoryTarget {
  backend: ProjectBackend
  /** Adds index entries for the new files (files already indexed keep theirs). */
  register(paths: ProjectPath[]): Promise<void>
}

export type StoryImportResult =
  | {
      ok: true
      chapterPath: string
      chapterName: string
      /** Character files written. */
      characters: string[]
      /** Character files that existed already and were left as they were. */
      keptCharacters: string[]
    }
  | { ok: false; error: string; reason: 'tooLarge' | 'notText' | 'write' | 'noProject' }

export const CHAPTERS_FOLDER: ProjectPath = ['assets', 'chapters']
export const CHARACTERS_FOLDER: ProjectPath = ['assets', 'characters']

function decodeStory(bytes: Uint8Array): string | null {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes)
  } catch {
    return null
  }
}

/** The file name a character is written under: its display name in lower case, else its key. */
export function characterFileName(character: ImportedCharacter): string {
  const byName = `${character.name.trim().toLowerCase()}.zvch`
  return character.name.trim() !== '' && isSafeName(byName) ? byName : `${character.key.toLowerCase()}.zvch`
}

function characterText(character: ImportedCharacter): string {
  return characterToText({ key: character.key, name: character.name, description: '', tags: [], variants: {}, properties: {}, extra: {} })
}

/**
 * Reads a story file (`kind` from its extension unless given) and writes the chapter and characters.
 * Existing character files are never replaced: the author may have filled them in since an earlier
 * import; they are reported instead.
 */
export async function importStoryFile(
  target: StoryTarget,
  fileName: string,
  bytes: Uint8Array,
  readHtml: TwineHtmlReader,
  kind: StoryKind | null = storyKindOf(fileName),
): Promise<StoryImportResult> {
  if (bytes.length > MAX_STORY_FILE_BYTES) {
    return { ok: false, reason: 'tooLarge', error: `"${fileName}" is larger than ${MAX_STORY_FILE_BYTES / (1024 * 1024)} MiB` }
  }
  const text = decodeStory(bytes)
  if (text === null || kind === null) return { ok: false, reason: 'notText', error: `"${fileName}" is not a Twine story or Ren'Py script` }
  let chapter: ChapterDocument
  let characters: ImportedCharacter[] = []
  if (kind === 'renpy') ({ chapter, characters } = importRenpy(text, fileName))
  else chapter = importTwine(text, readHtml)

  const { backend } = target
  const chapterPath = [...CHAPTERS_FOLDER, `${chapter.id}.zvcp`]
  const written: ProjectPath[] = []
  const kept: string[] = []
  try {
    await backend.writeFile(chapterPath, serialiseChapter(chapter))
    written.push(chapterPath)
    for (const character of characters) {
      const path = [...CHARACTERS_FOLDER, characterFileName(character)]
      if (written.some((p) => joinPath(p) === joinPath(path)) || (await backend.fileExists(path))) {
        kept.push(joinPath(path))
        continue
      }
      await backend.writeFile(path, characterText(character))
      written.push(path)
    }
  } catch (err) {
    console.error('importStoryFile failed:', fileName, err)
    await target.register(written).catch(() => {})
    return { ok: false, reason: 'write', error: err instanceof Error ? err.message : String(err) }
  }
  await target.register(written)
  return {
    ok: true,
    chapterPath: joinPath(chapterPath),
    chapterName: chapter.name ?? chapter.id,
    characters: written.slice(1).map(joinPath),
    keptCharacters: kept,
  }
}
