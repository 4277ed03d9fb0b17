// Project archives come from outside (templates, imports, downloads from anywhere), so every entry
// name is checked before anything is written: an entry may only name a file inside the new project
// folder.

import type { ProjectPath } from './projectBackend'
import { isSafeName } from './projectPaths'
import { newProjectId } from './scaffold'

/** The project path an archive entry may be written to, or null when its name is refused. */
export function archiveEntryPath(entryName: string): ProjectPath | null {
  if (typeof entryName !== 'string' || entryName.length === 0) return null
  if (entryName.includes('\\') || entryName.startsWith('/') || /^[A-Za-z]:/.test(entryName)) return null
  const segments = entryName.split('/')
  return segments.every(isSafeName) ? segments : null
}

export interface ArchiveTarget {
  /** Writes the bytes, creating missing folders. */
  writeBytes(path: ProjectPath, bytes: Uint8Array): Promise<void>
  /** Creates the folder and its missing parents. */
  makeFolder(path: ProjectPath): Promise<void>
  readText(path: ProjectPath): Promise<string | null>
  writeText(path: ProjectPath, text: string): Promise<void>
}

export interface ExtractionReport {
  written: string[]
  refused: string[]
}

export async function loadZip(data: Blob | ArrayBuffer | Uint8Array) {
  const { default: JSZip } = await import('jszip')
  return JSZip.loadAsync(data)
}

/**
 * Writes every entry of a project archive into `target` (folder entries as empty folders, so a new
 * project has its standard folders even before anything is put in them), then rewrites project.json with the
 * new name, a fresh id and the archive's creation time (or now). Refused entries are skipped with a
 * warning.
 */
export async function extractProjectArchive(
  data: Blob | ArrayBuffer | Uint8Array,
  target: ArchiveTarget,
  projectName: string,
): Promise<ExtractionReport> {
  const zip = await loadZip(data)
  const report: ExtractionReport = { written: [], refused: [] }
  for (const entry of Object.values(zip.files)) {
    const original = entry.unsafeOriginalName ?? entry.name
    const path = archiveEntryPath(entry.dir ? original.replace(/\/$/, '') : original)
    if (!path) {
      console.warn('Skipped archive entry outside the project folder:', original)
      report.refused.push(original)
      continue
    }
    if (entry.dir) {
      await target.makeFolder(path)
      continue
    }
    await target.writeBytes(path, await entry.async('uint8array'))
    report.written.push(path.join('/'))
  }
  let settings: Record<string, unknown> = {}
  const raw = await target.readText(['project.json'])
  if (raw !== null) {
    try {
      const parsed = JSON.parse(raw)
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) settings = parsed
    } catch {
      // an unreadable project.json in an archive starts over from an empty one
    }
  }
  settings.name = projectName
  settings.id = newProjectId()
  settings.created = typeof settings.created === 'number' ? settings.created : Date.now()
  await target.writeText(['project.json'], JSON.stringify(settings, null, 2))
  return report
}
