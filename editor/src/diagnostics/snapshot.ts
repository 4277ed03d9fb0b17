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
  /** The text of variables.json and styles.json, null when missing. */
  variablesJson: string | null
  stylesJson: string | null
}

export function snapshotFile(path: string, text: string | null): SnapshotFile {
  const name = path.slice(path.lastIndexOf('/') + 1)
  return { path, kind: fileKindOf(name), text }
}

async function walk(backend: ProjectBackend, folder: string[], out: string[][]): Promise<void> {
  const entries = await backend.readDir(folder)
  for (const entry of entries) {
    if (entry.kind === 'directory') await walk(backend, entry.fullPath, out)
    else out.push(entry.fullPath)
  }
}

async function readText(backend: ProjectBackend, path: string[]): Promise<string | null> {
  try {
    const stat = await backend.stat(path)
    if (!stat || stat.kind !== 'file' || (stat.size ?? 0) > MAX_CHECKED_FILE_BYTES) return null
    return await backend.readFileRaw(path)
  } catch {
    return null
  }
}

/** Reads what the project check needs, through the project's backend. */
export async function loadProjectSnapshot(backend: ProjectBackend): Promise<ProjectSnapshot> {
  const paths: string[][] = []
  await walk(backend, ['assets'], paths)
  paths.sort((a, b) => a.join('/').localeCompare(b.join('/')))
  const files: SnapshotFile[] = []
  for (const p of paths) {
    const file = snapshotFile(p.join('/'), null)
    if (TEXT_KINDS.has(file.kind)) file.text = await readText(backend, p)
    files.push(file)
  }
  return {
    files,
    variablesJson: await readText(backend, ['variables.json']),
    stylesJson: await readText(backend, ['styles.json']),
  }
}
