// The files of a preview build, read out of its archive one at a time. The build is our own, but its
// entry names still decide where bytes land on disk (desktop) or which URL they answer (browser), so
// every name is checked before anything is written, and the archive is held to the same limits as
// any other: a project can hold a file that packs small and unpacks huge.

import {
  archiveEntryPath,
  DEFAULT_ARCHIVE_LIMITS,
  isArchiveLimitError,
  openBoundedArchive,
  type ArchiveLimits,
} from '@/project/backends/archiveEntries'
import { t } from '@/kit/catalogue'

export interface PreviewFile {
  /** "/"-separated path inside the game folder, e.g. assets/scenes/intro.js */
  path: string
  bytes: Uint8Array
}

/** What the players take: a list, or the files as they are unpacked. */
export type PreviewFiles = Iterable<PreviewFile> | AsyncIterable<PreviewFile>

/** The entry's path inside the game folder, or null when the name could leave it. */
export function safeEntryPath(entryName: string): string | null {
  const segments = archiveEntryPath(entryName)
  return segments ? segments.join('/') : null
}

function limitText(err: { limit: string; allowed: number }): string {
  const mib = Math.round(err.allowed / (1024 * 1024))
  switch (err.limit) {
    case 'unpackedSize':
      return t('preview.error.limit.unpackedSize', { mib })
    case 'entryCount':
      return t('preview.error.limit.entryCount', { count: err.allowed })
    default:
      return t('preview.error.limit.entryRatio', { ratio: err.allowed })
  }
}

/**
 * Every file entry of the archive (folders skipped), unpacked only as the consumer takes it. Throws
 * naming the first refused entry before any file is given out, and with the author's text for a
 * passed limit as soon as it is passed; the consumer removes what it wrote.
 */
export async function* previewFiles(
  archive: Blob | ArrayBuffer | Uint8Array,
  limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS,
): AsyncGenerator<PreviewFile> {
  try {
    const opened = await openBoundedArchive(archive, limits)
    const entries = opened.entries.filter((entry) => !entry.dir)
    const paths = entries.map((entry) => {
      const path = safeEntryPath(entry.name)
      if (!path) throw new Error(t('preview.error.refusedEntry', { path: entry.name }))
      return path
    })
    for (let i = 0; i < entries.length; i++) yield { path: paths[i], bytes: await entries[i].bytes() }
  } catch (err) {
    if (isArchiveLimitError(err)) throw new Error(limitText(err), { cause: err })
    throw err
  }
}

/** Every file of the archive at once; for small archives and tests. */
export async function readPreviewFiles(archive: Blob | ArrayBuffer | Uint8Array, limits?: ArchiveLimits): Promise<PreviewFile[]> {
  const files: PreviewFile[] = []
  for await (const file of previewFiles(archive, limits)) files.push(file)
  return files
}
