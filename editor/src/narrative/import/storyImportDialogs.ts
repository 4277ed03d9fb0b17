// The author's side of a story import: choosing the file and hearing what became of it.

import { t } from '@/kit/catalogue'
import { errorDialog, openDialog } from '@/kit/widgets/dialog/dialogService'
import { pickLocalFile } from '@/kit/download/pickLocalFile'
import { MAX_STORY_FILE_BYTES } from './importedChapter'
import type { StoryImportResult, StoryKind } from './storyImport'
import { useStoryImportStore } from './storyImportStore'

/** What the file choosers offer: the project menu takes every Twine form, the file manager its sources. */
export const STORY_ACCEPT = {
  twine: '.html,.twee,.tw,.txt',
  twineSource: '.twee,.tw',
  renpy: '.rpy',
} as const

export function storyImportMessage(fileName: string, result: StoryImportResult): string {
  if (!result.ok) {
    switch (result.reason) {
      case 'noProject':
        return t('importing.failed.noProject')
      case 'tooLarge':
        return t('importing.failed.tooLarge', { name: fileName, mib: MAX_STORY_FILE_BYTES / (1024 * 1024) })
      case 'notText':
        return t('importing.failed.notText', { name: fileName })
      default:
        return t('importing.failed.write', { name: fileName, reason: result.error || t('importing.failed.unknown') })
    }
  }
  const lines = [t('importing.story.message', { name: result.chapterName, path: result.chapterPath })]
  if (result.characters.length) lines.push(t('importing.story.characters', { names: result.characters.join(', ') }))
  if (result.keptCharacters.length) lines.push(t('importing.story.kept', { names: result.keptCharacters.join(', ') }))
  return lines.join('\n\n')
}

export async function reportStoryImport(fileName: string, result: StoryImportResult): Promise<void> {
  const message = storyImportMessage(fileName, result)
  if (!result.ok) return errorDialog(t('importing.failed.title'), message)
  await openDialog({
    title: t('importing.story.title'),
    message,
    variant: result.keptCharacters.length ? 'warning' : 'info',
    actions: [{ label: t('importing.pack.ok'), style: 'primary' }],
  })
}

/** Imports one story file, as Twine or Ren'Py whatever its extension, and reports the outcome. */
export async function importStoryAndReport(file: File, kind?: StoryKind): Promise<StoryImportResult> {
  const result = await useStoryImportStore().importStory(file, kind)
  await reportStoryImport(file.name, result)
  return result
}

export async function chooseAndImportStory(kind: StoryKind, accept: string = STORY_ACCEPT[kind]): Promise<void> {
  const file = await pickLocalFile(accept)
  if (file) await importStoryAndReport(file, kind)
}
