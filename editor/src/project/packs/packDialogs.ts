// The author's side of packs: the export dialog's request, choosing a pack to import, and the three
// messages after an import.

import { shallowReactive } from 'vue'
import { t } from '@/kit/catalogue'
import { errorDialog, openDialog, warningDialog } from '@/kit/widgets/dialog/dialogService'
import { pickLocalFile } from '@/kit/download/pickLocalFile'
import type { ProjectPath } from '../backends/projectBackend'
import type { PackCredits, PackImportError, PackImportResult } from './packArchive'
import { usePackStore } from './packStore'

interface CreditsRequest {
  credits: PackCredits
  resolve(answer: PackCredits | null): void
}

/** The export dialog on screen, if any; the dialog host draws it. */
export const packExportRequest = shallowReactive<{ current: CreditsRequest | null }>({ current: null })

/** Shows the export dialog; resolves with the edited record, or null for Cancel. */
export function askPackCredits(credits: PackCredits): Promise<PackCredits | null> {
  return new Promise((resolve) => {
    packExportRequest.current = {
      credits,
      resolve(answer) {
        packExportRequest.current = null
        resolve(answer)
      },
    }
  })
}

export async function exportFolderAsPack(folder: ProjectPath): Promise<void> {
  const packs = usePackStore()
  const credits = await askPackCredits(await packs.creditsForExport(folder))
  if (!credits) return
  const outcome = await packs.exportPack(folder, credits, { title: t('importing.export.saveTitle'), fileType: t('importing.export.fileType') })
  if (!outcome.ok && !outcome.cancelled) await errorDialog(t('importing.export.failedTitle'), t('importing.export.failed', { reason: outcome.error }))
}

function failureText(error: PackImportError): string {
  const mib = (bytes: number) => Math.round(bytes / (1024 * 1024))
  switch (error.reason) {
    case 'noProject':
      return t('importing.failed.noProject')
    case 'notZip':
      return t('importing.failed.notZip')
    case 'empty':
      return t('importing.failed.empty')
    case 'limit':
      if (error.limit === 'entryCount') return t('importing.failed.limit.entryCount', { count: error.allowed })
      if (error.limit === 'entryRatio') return t('importing.failed.limit.entryRatio', { ratio: error.allowed })
      return t('importing.failed.limit.unpackedSize', { mib: mib(error.allowed) })
    case 'write':
      return error.message || t('importing.failed.unknown')
  }
}

export interface PackImportMessage {
  kind: 'error' | 'warning' | 'info'
  title: string
  message: string
}

export function packImportMessage(result: PackImportResult): PackImportMessage {
  if (!result.ok) return { kind: 'error', title: t('importing.failed.title'), message: failureText(result.error) }
  if (!result.credits) {
    return { kind: 'warning', title: t('importing.pack.noCreditsTitle'), message: t('importing.pack.noCreditsMessage', { folder: result.folderName }) }
  }
  const name = typeof result.credits.name === 'string' && result.credits.name !== '' ? result.credits.name : result.folderName
  const author = typeof result.credits.author === 'string' && result.credits.author !== '' ? result.credits.author : t('importing.pack.unknownAuthor')
  return { kind: 'info', title: t('importing.pack.doneTitle'), message: t('importing.pack.doneMessage', { name, author, folder: result.folderName }) }
}

export async function reportPackImport(result: PackImportResult): Promise<void> {
  const shown = packImportMessage(result)
  if (shown.kind === 'error') return errorDialog(shown.title, shown.message)
  if (shown.kind === 'warning') return warningDialog(shown.title, shown.message)
  await openDialog({ title: shown.title, message: shown.message, variant: 'info', actions: [{ label: t('importing.pack.ok'), style: 'primary' }] })
}

export async function chooseAndImportPack(): Promise<void> {
  const file = await pickLocalFile('.zv-pack,.zip')
  if (file) await reportPackImport(await usePackStore().importPack(file))
}
