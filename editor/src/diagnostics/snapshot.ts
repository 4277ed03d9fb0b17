// What the project check reads: every file below assets/ (text for the files it reads, nothing for
// the rest) and the root files. Loading goes through the backend; checking is a pure function of it.
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { fileKindOf, type FileKind } from '@/project/fileKinds'

/** The kinds whose text the checks read. */
const TEXT_KINDS: ReadonlySet<FileKind> = new Set(['chapter', 'scene', 'character', 'sceneScript'])
/** Text files past this size are not read (a chapter that large is no longer authored by hand). */
export const MAX_CHECKED_FILE_BYTES = 32 * 1024 * 1024

export interface SnapshotFile {
  /** "/"-joined project path, e.g. "assets/chapters/intro.zvcp". */
  path: string
  kind: FileKind
  /** The text of a chapter, scene, character or scene script file; null for other kinds or unreadable files. */
  text: string | null
}

export interface ProjectSnapshot {
  files: SnapshotFile[]
  /** The text of variables.json, styles.json and project.json, null when missing. */
  variablesJson: string | null
  stylesJson: string | null
  projectJson?: string | null
}

export function snapshotFile(path: string, text: string | null): SnapshotFile {
  const name = path.slice(path.lastIndexOf('/') + 1)
  return { path, kind: fileKindOf(name), text }
}

interface Listed {
  path: string[]
  size?: number
  modified?: number
}

async function walk(backend: ProjectBackend, folder: string[], out: Listed[]): Promise<void> {
  const entries = await backend.readDir(folder)
  for (const entry of entries) {
    if (entry.kind === 'directory') await walk(backend, entry.fullPath, out)
    else out.push({ path: entry.fullPath, size: entry.size, modified: entry.modified })
  }
}

async function readText(backend: ProjectBackend, path: string[], size?: number): Promise<string | null> {
  try {
    // the listing's size saves asking for it again
    if (size === undefined) {
      const stat = await backend.stat(path)
      if (!stat || stat.kind !== 'file') return null
      size = stat.size ?? 0
    }
    if (size > MAX_CHECKED_FILE_BYTES) return null
    return await backend.readFileRaw(path)
  } catch {
    return null
  }
}

/** What a snapshot read of each file's listing, so that a later read can keep the texts that did not change. */
const listings = new WeakMap<ProjectSnapshot, Map<string, { size: number; modified: number }>>()

/**
 * Reads what the project check needs, through the project's backend. Given the previous snapshot,
 * a text file whose size and modification time the listing gives unchanged keeps its text from it.
 */
export async function loadProjectSnapshot(backend: ProjectBackend, previous?: ProjectSnapshot | null): Promise<ProjectSnapshot> {
  const listed: Listed[] = []
  await walk(backend, ['assets'], listed)
  listed.sort((a, b) => a.path.join('/').localeCompare(b.path.join('/')))
  const before = previous ? listings.get(previous) : undefined
  const kept = new Map(previous ? previous.files.map((f) => [f.path, f.text]) : [])
  const seen = new Map<string, { size: number; modified: number }>()
  const files: SnapshotFile[] = []
  for (const entry of listed) {
    const file = snapshotFile(entry.path.join('/'), null)
    if (TEXT_KINDS.has(file.kind)) {
      const known = entry.size !== undefined && entry.modified !== undefined
      const was = before?.get(file.path)
      if (known && was && was.size === entry.size && was.modified === entry.modified && kept.get(file.path) != null) {
        file.text = kept.get(file.path)!
      } else {
        file.text = await readText(backend, entry.path, entry.size)
      }
      if (known) seen.set(file.path, { size: entry.size!, modified: entry.modified! })
    }
    files.push(file)
  }
  const snapshot: ProjectSnapshot = {
    files,
    variablesJson: await readText(backend, ['variables.json']),
    stylesJson: await readText(backend, ['styles.json']),
    projectJson: await readText(backend, ['project.json']),
  }
  listings.set(snapshot, seen)
  return snapshot
}
