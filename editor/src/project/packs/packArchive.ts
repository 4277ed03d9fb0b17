// Packs: a folder of assets shared between projects, zipped under its own name with a credits file.
// A pack chosen for import is outside input; its entries pass the same name checks and the same
// limits on unpacked size, entry count and compression ratio as a project archive.

import type { ProjectBackend, ProjectPath } from '../backends/projectBackend'
import { isSafeName, joinPath } from '../backends/projectPaths'
import {
  ArchiveLimitError,
  archiveEntryPath,
  DEFAULT_ARCHIVE_LIMITS,
  openBoundedArchive,
  type ArchiveData,
  type ArchiveEntry,
  type ArchiveLimitKind,
  type ArchiveLimits,
  type BoundedArchive,
} from '../backends/archiveEntries'

export const PACK_EXTENSION = 'zv-pack'
export const CREDITS_FILE = 'credits.zvcd'

export interface PackCredits {
  version: number
  name: string
  author: string
  packVersion: string
  license: string
  description: string
  website: string
  contactEmail: string
  tags: string[]
  credits: string
  generativeAIUsed: boolean
  created: number
  [key: string]: unknown
}

const text = (v: unknown, fallback = '') => (typeof v === 'string' ? v : fallback)

/**
 * The record the export dialog opens with: the defaults, overlaid by the folder's credits file, or
 * for a first export by the folder name and the project's author and AI flag.
 */
export function creditsForDialog(
  folderName: string,
  stored: Record<string, unknown> | null,
  project: { author?: unknown; generativeAIUsed?: unknown },
  now: number,
): PackCredits {
  const defaults: PackCredits = {
    version: 1,
    name: '',
    author: '',
    packVersion: '1.0.0',
    license: '',
    description: '',
    website: '',
    contactEmail: '',
    tags: [],
    credits: '',
    generativeAIUsed: false,
    created: now,
  }
  const source = stored ?? { name: folderName, author: text(project.author), generativeAIUsed: project.generativeAIUsed === true }
  const merged: PackCredits = { ...defaults, ...source }
  // Values of the wrong type in a hand-edited file would break the dialog's fields.
  for (const key of ['name', 'author', 'packVersion', 'license', 'description', 'website', 'contactEmail', 'credits'] as const) {
    merged[key] = text(merged[key], defaults[key])
  }
  merged.tags = Array.isArray(merged.tags) ? merged.tags.filter((t): t is string => typeof t === 'string') : []
  merged.generativeAIUsed = merged.generativeAIUsed === true
  if (typeof merged.version !== 'number') merged.version = 1
  if (typeof merged.created !== 'number') merged.created = now
  return merged
}

/** The tags field's text as a list: split at commas, trimmed, empty parts dropped. */
export function parseTags(field: string): string[] {
  return field
    .split(',')
    .map((t) => t.trim())
    .filter(Boolean)
}

// --- import -------------------------------------------------------------------------------------

export type PackImportResult =
  | { ok: true; folderName: string; credits: Record<string, unknown> | null; refused: string[] }
  | { ok: false; error: PackImportError }

export type PackImportError =
  | { reason: 'noProject' | 'notZip' | 'empty' }
  | { reason: 'limit'; limit: ArchiveLimitKind; allowed: number }
  | { reason: 'write'; message: string }

interface PackFile {
  entry: ArchiveEntry
  path: ProjectPath
}

/**
 * The single-root rule: when every file lies below the same first folder, that folder is the pack
 * and its name the base name; otherwise the files keep their paths and the archive's file name
 * (without its last extension) is the base name.
 */
export function packLayout(paths: ProjectPath[], archiveName: string): { baseName: string; strip: boolean } {
  const first = paths[0]?.[0]
  const singleRoot = paths.length > 0 && paths.every((p) => p.length > 1 && p[0] === first)
  if (singleRoot) return { baseName: first!, strip: true }
  const fromFile = archiveName.replace(/\.[^.]*$/, '').trim()
  return { baseName: fromFile && isSafeName(fromFile) ? fromFile : 'pack', strip: false }
}

/** The base name, or "base (2)", "base (3)", …: the first whose folder below assets is missing or empty. */
export async function freePackFolder(backend: ProjectBackend, baseName: string): Promise<string> {
  let name = baseName
  for (let n = 2; (await backend.readDir(['assets', name])).length > 0; n++) name = `${baseName} (${n})`
  return name
}

function parseCredits(bytes: Uint8Array): Record<string, unknown> | null {
  try {
    const parsed: unknown = JSON.parse(new TextDecoder().decode(bytes))
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null
  } catch {
    return null
  }
}

/**
 * Unpacks a pack into a new folder below "assets". Nothing is written before the archive has opened
 * and shown at least one usable file; a limit passed while writing stops there and leaves what was
 * written.
 */
export async function importPackArchive(
  backend: ProjectBackend | null,
  archiveName: string,
  data: ArchiveData,
  limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS,
): Promise<PackImportResult> {
  if (!backend || !backend.isOpen()) return { ok: false, error: { reason: 'noProject' } }
  let archive: BoundedArchive
  try {
    archive = await openBoundedArchive(data, limits)
  } catch (err) {
    if (err instanceof ArchiveLimitError) return { ok: false, error: { reason: 'limit', limit: err.limit, allowed: err.allowed } }
    return { ok: false, error: { reason: 'notZip' } }
  }
  const refused: string[] = []
  const files: PackFile[] = []
  for (const entry of archive.entries) {
    if (entry.dir) continue
    const path = archiveEntryPath(entry.name)
    if (path) files.push({ entry, path })
    else {
      console.warn('Skipped pack entry outside the pack folder:', entry.name)
      refused.push(entry.name)
    }
  }
  if (files.length === 0) return { ok: false, error: { reason: 'empty' } }

  const { baseName, strip } = packLayout(
    files.map((f) => f.path),
    archiveName,
  )
  let credits: Record<string, unknown> | null = null
  let folderName = baseName
  try {
    folderName = await freePackFolder(backend, baseName)
    const made = new Set<string>()
    for (const { entry, path } of files) {
      const inner = strip ? path.slice(1) : path
      if (inner.length === 0) continue
      const folder = ['assets', folderName, ...inner.slice(0, -1)]
      for (let depth = 2; depth <= folder.length; depth++) {
        const key = joinPath(folder.slice(0, depth))
        if (made.has(key)) continue
        await backend.createFolder(folder.slice(0, depth))
        made.add(key)
      }
      const bytes = await entry.bytes()
      await backend.writeFile([...folder, inner[inner.length - 1]], bytes)
      if (inner[inner.length - 1] === CREDITS_FILE) credits = parseCredits(bytes)
    }
  } catch (err) {
    if (err instanceof ArchiveLimitError) return { ok: false, error: { reason: 'limit', limit: err.limit, allowed: err.allowed } }
    console.error('importPack failed:', err)
    return { ok: false, error: { reason: 'write', message: err instanceof Error ? err.message : String(err) } }
  }
  return { ok: true, folderName, credits, refused }
}

/** The folder as a pack archive: one top-level folder named as the folder, every file and folder below it. */
export async function packArchiveBytes(backend: ProjectBackend, folder: ProjectPath): Promise<Uint8Array> {
  const { default: JSZip } = await import('jszip')
  const zip = new JSZip()
  const root = folder[folder.length - 1]
  zip.folder(root)
  const walk = async (from: ProjectPath, as: ProjectPath): Promise<void> => {
    for (const entry of await backend.readDir(from)) {
      const inner = [...as, entry.name]
      if (entry.kind === 'directory') {
        zip.folder(joinPath(inner))
        await walk(entry.fullPath, inner)
      } else {
        const bytes = await backend.readFileBlob(entry.fullPath)
        if (bytes) zip.file(joinPath(inner), bytes)
      }
    }
  }
  await walk(folder, [root])
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 6 } })
}
