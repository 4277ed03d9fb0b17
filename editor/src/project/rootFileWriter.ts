import { isBackendError, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { joinPath } from './backends/projectPaths'
import { MAX_ROOT_FILE_BYTES } from './backends/archiveEntries'
import { readProjectFile, type ProjectFileKind } from './projectFileShapes'

export { MAX_ROOT_FILE_BYTES }

/** A root file as read: absent, its checked JSON, or what is wrong with it. */
export type RootFileRead = { status: 'absent' } | { status: 'ok'; value: unknown } | { status: 'problem'; problem: string }

/** What is wrong with a root file, for the author: which file and what. */
export interface RootFileProblem {
  file: string
  problem: string
}

/** The size a root file is refused above, in the words of a problem text. */
export function tooLargeProblem(size: number): string {
  const mib = (n: number) => `${Math.round(n / (1024 * 1024))} MiB`
  return `the file is ${mib(size)}, larger than the ${mib(MAX_ROOT_FILE_BYTES)} a project file may be`
}

/**
 * Reads a root file and checks its shape. Its size is asked first, so a huge file is refused without
 * being read into memory. A file that cannot be read, does not parse or has the wrong shape is a
 * problem, never absent: the caller shows it and leaves the file as it is.
 */
export async function readRootFileChecked(backend: ProjectBackend, path: ProjectPath, kind: ProjectFileKind): Promise<RootFileRead> {
  try {
    const stat = await backend.stat(path)
    if (!stat) return { status: 'absent' }
    if (stat.kind !== 'file') return { status: 'problem', problem: 'it is a folder, not a file' }
    if (stat.size > MAX_ROOT_FILE_BYTES) return { status: 'problem', problem: tooLargeProblem(stat.size) }
    const bytes = await backend.readFileBlob(path)
    if (bytes === null) return { status: 'absent' }
    if (bytes.length > MAX_ROOT_FILE_BYTES) return { status: 'problem', problem: tooLargeProblem(bytes.length) }
    const read = readProjectFile(kind, bytes)
    return read.ok ? { status: 'ok', value: read.value } : { status: 'problem', problem: read.problem }
  } catch (err) {
    if (!isBackendError(err)) throw err
    console.warn(`${joinPath(path)} could not be read:`, err.message)
    return { status: 'problem', problem: `the file could not be read (${err.message})` }
  }
}

/** The path of the backup copy written beside a root file before it is replaced. */
export function backupPathOf(path: ProjectPath): ProjectPath {
  return [...path.slice(0, -1), `${path[path.length - 1]}.bak`]
}

/** Copies a root file to its backup beside it ("styles.json.bak"); nothing when the file is gone. */
export async function backUpRootFile(backend: ProjectBackend, path: ProjectPath): Promise<void> {
  if (await backend.fileExists(path)) await backend.copyFile(path, backupPathOf(path))
}

/** Raised by a write to a root file that the author chose to leave as it is for this session. */
export class RootFileKeptError extends Error {
  override readonly name = 'RootFileKeptError'
  constructor(readonly file: string) {
    super(`${file} is left as it is for this session: it is not written until it is replaced`)
  }
}

/**
 * Root files (project.json, styles.json, variables.json, file-metas.json) are rewritten whole from
 * memory. Writes of one file run one after another and each takes the content at the moment it
 * starts, so a slow earlier write never lands last with stale data.
 */
export function createRootFileWriter() {
  const pending = new Map<string, Promise<void>>()

  function write(backend: ProjectBackend, path: ProjectPath, content: () => string): Promise<void> {
    const key = joinPath(path)
    const previous = pending.get(key) ?? Promise.resolve()
    const next = previous.then(() => backend.writeFile(path, content()))
    const settled = next.catch(() => undefined)
    pending.set(key, settled)
    void settled.then(() => {
      if (pending.get(key) === settled) pending.delete(key)
    })
    return next
  }

  return { write, clear: () => pending.clear() }
}
