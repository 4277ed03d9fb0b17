import { projectNameProblem } from '@/project/projectName'
import {
  ArchiveLimitError,
  concatChunks,
  DEFAULT_ARCHIVE_LIMITS,
  isArchiveLimitError,
  MAX_ROOT_FILE_BYTES,
  openBoundedArchive,
  type ArchiveLimitKind,
  type ArchiveLimits,
  type BoundedArchive,
} from '@/project/backends/archiveEntries'
import { t } from '@/kit/catalogue'

// A project archive (".zarvok") chosen for import is outside input: it is checked whole before a
// project is made from it (every entry inflated and counted, nothing kept but project.json), so that
// the author learns which limit it passes before anything is written. The entries are checked again,
// one by one, when they are written.

export type ArchiveCheck =
  | { ok: true; name: string }
  | { ok: false; reason: 'notZip' | 'invalid' | 'badName'; detail?: string }
  | { ok: false; reason: 'limit'; limit: ArchiveLimitKind; allowed: number }

/** The author's text for an archive refused by one of its limits. */
export function archiveLimitText(limit: ArchiveLimitKind, allowed: number): string {
  const mib = (bytes: number) => Math.round(bytes / (1024 * 1024))
  switch (limit) {
    case 'unpackedSize':
      return t('hub.importFailed.limit.unpackedSize', { mib: mib(allowed) })
    case 'entryCount':
      return t('hub.importFailed.limit.entryCount', { count: allowed })
    case 'entryRatio':
      return t('hub.importFailed.limit.entryRatio', { ratio: allowed })
    case 'rootFileSize':
      return t('hub.importFailed.limit.rootFileSize', { mib: mib(allowed) })
  }
}

/** The author's text for a failed import: the limit it passed, or the general failure. */
export function importFailureText(err: unknown): string {
  return isArchiveLimitError(err) ? archiveLimitText(err.limit, err.allowed) : t('hub.importFailed.failed')
}

/** The name an imported project takes before it is made unique: the archive's own, else the file's. */
export function importedProjectName(fileName: string, projectJson: unknown): string {
  const own = projectJson && typeof projectJson === 'object' ? (projectJson as Record<string, unknown>).name : undefined
  if (typeof own === 'string' && own.trim() !== '') return own.trim()
  return fileName.replace(/\.zarvok$/i, '').trim()
}

/** `base`, or `base (1)`, `base (2)`, … — the first that no listed project uses as its id. */
export function uniqueProjectName(base: string, takenIds: string[]): string {
  const taken = new Set(takenIds)
  if (!taken.has(base)) return base
  for (let i = 1; ; i++) {
    const candidate = `${base} (${i})`
    if (!taken.has(candidate)) return candidate
  }
}

export async function checkProjectArchive(
  fileName: string,
  data: ArrayBuffer | Uint8Array | Blob,
  limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS,
): Promise<ArchiveCheck> {
  let archive: BoundedArchive
  try {
    archive = await openBoundedArchive(data, limits)
  } catch (err) {
    if (err instanceof ArchiveLimitError) return refusedFor(err)
    console.error('Failed to read .zarvok file - not a valid zip', err)
    return { ok: false, reason: 'notZip' }
  }
  const entries = archive.entries
  const hasProjectJson = entries.some((e) => !e.dir && e.name === 'project.json')
  const hasAssets = entries.some((e) => e.name.startsWith('assets/'))
  if (!hasProjectJson || !hasAssets) {
    console.error('Invalid .zarvok file: missing project.json or assets/ folder')
    return { ok: false, reason: 'invalid' }
  }
  let projectJson: unknown = null
  try {
    for (const entry of entries) {
      const isProjectJson = !entry.dir && entry.name === 'project.json'
      const kept: Uint8Array[] = []
      let size = 0
      for await (const chunk of entry.chunks()) {
        if (!isProjectJson) continue
        size += chunk.length
        if (size > MAX_ROOT_FILE_BYTES) throw new ArchiveLimitError('rootFileSize', MAX_ROOT_FILE_BYTES, entry.name)
        kept.push(chunk)
      }
      if (isProjectJson) {
        try {
          projectJson = JSON.parse(new TextDecoder().decode(concatChunks(kept)))
        } catch {
          // An unreadable project.json names nothing; the file name serves.
        }
      }
    }
  } catch (err) {
    if (err instanceof ArchiveLimitError) return refusedFor(err)
    console.error('Failed to read .zarvok file - not a valid zip', err)
    return { ok: false, reason: 'notZip' }
  }
  const name = importedProjectName(fileName, projectJson)
  const problem = projectNameProblem(name, [])
  if (problem) {
    console.error(`Invalid .zarvok file: unusable project name "${name}":`, problem)
    return { ok: false, reason: 'badName', detail: problem }
  }
  return { ok: true, name }
}

function refusedFor(err: ArchiveLimitError): ArchiveCheck {
  console.error('Refused .zarvok file:', err.message)
  return { ok: false, reason: 'limit', limit: err.limit, allowed: err.allowed }
}
