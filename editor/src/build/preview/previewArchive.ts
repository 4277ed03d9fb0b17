// The files of a preview build, read out of its archive. The build is our own, but its entry names
// still decide where bytes land on disk (desktop) or which URL they answer (browser), so every name is
// checked before anything is written.

import { archiveEntryPath, loadZip } from '@/project/backends/archiveEntries'
import { t } from '@/kit/catalogue'

export interface PreviewFile {
  /** "/"-separated path inside the game folder, e.g. assets/scenes/intro.js */
  path: string
  bytes: Uint8Array
}

/** The entry's path inside the game folder, or null when the name could leave it. */
export function safeEntryPath(entryName: string): string | null {
  const segments = archiveEntryPath(entryName)
  return segments ? segments.join('/') : null
}

/** Every file entry of the archive (folders skipped); throws naming the first refused entry. */
export async function readPreviewFiles(archive: Blob | ArrayBuffer | Uint8Array): Promise<PreviewFile[]> {
  const zip = await loadZip(archive)
  const entries = Object.values(zip.files).filter((entry) => !entry.dir)
  const files: PreviewFile[] = []
  for (const entry of entries) {
    // JSZip tidies "../" out of `name`; the name as stored is what has to be judged.
    const original = entry.unsafeOriginalName ?? entry.name
    const path = safeEntryPath(original)
    if (!path) throw new Error(t('preview.error.refusedEntry', { path: original }))
    files.push({ path, bytes: await entry.async('uint8array') })
  }
  return files
}
