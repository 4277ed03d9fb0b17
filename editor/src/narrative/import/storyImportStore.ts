import { defineStore } from 'pinia'
import { NO_PROJECT_OPEN, type PickedFile, type ProjectPath } from '@/project/backends/projectBackend'
import { useProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { MAX_STORY_FILE_BYTES } from './importedChapter'
import { importStoryFile, type StoryImportResult, type StoryKind } from './storyImport'
import { domTwineReader } from './twineHtmlReaders'

/** Imports of stories written in other tools: Twine and Ren'Py files become chapters and characters. */
export const useStoryImportStore = defineStore('storyImport', () => {
  /** Imports one picked file; `kind` overrides what its extension says. */
  async function importStory(file: PickedFile & { size?: number }, kind?: StoryKind): Promise<StoryImportResult> {
    const backend = useProjectStore().activeBackend
    if (!backend) return { ok: false, reason: 'noProject', error: NO_PROJECT_OPEN }
    // The size is checked before the bytes are read, where the file says how large it is.
    if (typeof file.size === 'number' && file.size > MAX_STORY_FILE_BYTES) {
      return { ok: false, reason: 'tooLarge', error: `"${file.name}" is too large` }
    }
    const bytes = new Uint8Array(await file.arrayBuffer())
    const index = useFileIndexStore()
    const register = async (paths: ProjectPath[]) => {
      for (const path of paths) await index.addFileMeta(path)
    }
    const result = await importStoryFile({ backend, register }, file.name, bytes, domTwineReader, kind)
    await useProjectFilesStore().refreshFileListing()
    return result
  }

  return { importStory }
})
