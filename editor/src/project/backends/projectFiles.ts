// Everything a backend does with files, written once over the primitives of a `FileStorage`: path
// checks, text and JSON, creating, copying, uploads, object URLs, archives and downloads. Every
// failure leaves here as a `BackendError`, whatever the storage underneath threw.

import {
  BackendError,
  NO_PROJECT_OPEN,
  type BackendErrorCode,
  type DirEntry,
  type EntryStat,
  type FileStorage,
  type PickedFile,
  type ProjectPath,
  type WritableData,
} from './projectBackend'
import { isSafeName, joinPath } from './projectPaths'
import { contentTypeOf } from './fileTypes'
import { offerDownload } from '@/kit/download/offerDownload'

const utf8 = new TextDecoder('utf-8')
const encoder = new TextEncoder()

/** The code for an error some storage threw: browser DOM errors, Node's errno codes, the host's messages. */
export function errorCodeOf(err: unknown): BackendErrorCode {
  if (err instanceof BackendError) return err.code
  const name = (err as { name?: unknown })?.name
  const code = (err as { code?: unknown })?.code
  const message = String((err as { message?: unknown })?.message ?? err)
  if (name === 'NotAllowedError' || name === 'SecurityError' || code === 'EACCES' || code === 'EPERM') return 'permission'
  if (/not allowed|permission denied/i.test(message)) return 'permission'
  if (name === 'NotFoundError' || code === 'ENOENT' || /no such file|not found/i.test(message)) return 'notFound'
  if (code === 'EEXIST' || /already exists/i.test(message)) return 'exists'
  if (name === 'NotReadableError') return 'unreadable'
  return 'io'
}

export function asBackendError(err: unknown, path: ProjectPath, what: string): BackendError {
  if (err instanceof BackendError) return err
  const reason = String((err as { message?: unknown })?.message ?? err)
  return new BackendError(errorCodeOf(err), joinPath(path), `${what} "${joinPath(path)}" failed: ${reason}`, { cause: err })
}

function refusedPath(path: ProjectPath, why = 'refused path'): BackendError {
  return new BackendError('invalidPath', joinPath(path), `${why} "${joinPath(path)}"`)
}

export function checkPath(path: ProjectPath): void {
  if (!Array.isArray(path) || !path.every(isSafeName)) throw refusedPath(path)
}

/** A path that must name an entry inside the project, never the project folder itself. */
function checkEntryPath(path: ProjectPath): void {
  checkPath(path)
  if (path.length === 0) throw refusedPath(path, 'the project folder itself is refused:')
}

async function toBytes(data: WritableData): Promise<Uint8Array | Blob> {
  if (typeof data === 'string') return encoder.encode(data)
  if (data instanceof Uint8Array) return data
  if (data instanceof ArrayBuffer) return new Uint8Array(data)
  if (typeof Blob !== 'undefined' && data instanceof Blob) return data
  return encoder.encode(JSON.stringify(data, null, 2))
}

export class ProjectFiles {
  /** Files of one folder's storage; backends leave it out and answer `currentStorage` instead. */
  constructor(private readonly fixed: FileStorage | null = null) {}

  /** The open project's storage, or null when none is open. */
  protected currentStorage(): FileStorage | null {
    return this.fixed
  }

  private requireStorage(path: ProjectPath = []): FileStorage {
    const storage = this.currentStorage()
    if (!storage) throw new BackendError('noProject', joinPath(path), NO_PROJECT_OPEN)
    return storage
  }

  /** Runs one storage call with its path checked first and its failure turned into a `BackendError`. */
  private async run<T>(what: string, path: ProjectPath, body: (s: FileStorage) => Promise<T>, entry = true): Promise<T> {
    const storage = this.requireStorage(path)
    if (entry) checkEntryPath(path)
    else checkPath(path)
    try {
      return await body(storage)
    } catch (err) {
      throw asBackendError(err, path, what)
    }
  }

  // --- primitives, checked ----------------------------------------------------------------------

  readFileBlob(path: ProjectPath): Promise<Uint8Array | null> {
    return this.run('reading', path, (s) => s.readBytes(path))
  }

  stat(path: ProjectPath): Promise<EntryStat | null> {
    return this.run('stat of', path, (s) => s.stat(path), false)
  }

  readDir(path: ProjectPath): Promise<DirEntry[]> {
    return this.run(
      'listing',
      path,
      async (s) =>
        (await s.list(path)).map((e) => {
          const fullPath = [...path, e.name]
          const entry: DirEntry = { name: e.name, fullPath, containingPath: [...path], id: joinPath(fullPath), kind: e.kind }
          if (e.kind === 'file') {
            if (e.size !== undefined) entry.size = e.size
            if (e.modified !== undefined) entry.modified = e.modified
          }
          return entry
        }),
      false,
    )
  }

  async writeFile(path: ProjectPath, data: WritableData): Promise<void> {
    const bytes = await toBytes(data)
    await this.run('writing', path, async (s) => {
      if ((await s.stat(path))?.kind === 'directory') throw new BackendError('exists', joinPath(path), `"${joinPath(path)}" is a folder`)
      await s.writeBytes(path, bytes)
    })
  }

  createFolder(path: ProjectPath): Promise<void> {
    return this.run('creating the folder', path, (s) => s.makeFolder(path), false)
  }

  deleteEntry(path: ProjectPath, recursive = true): Promise<void> {
    return this.run('deleting', path, (s) => s.remove(path, recursive))
  }

  async renameEntry(path: ProjectPath, newName: string): Promise<void> {
    const target = [...path.slice(0, -1), newName]
    checkPath(target)
    await this.run('renaming', path, async (s) => {
      if (newName === path[path.length - 1]) return
      if (!(await s.stat(path))) throw new BackendError('notFound', joinPath(path), `"${joinPath(path)}" not found`)
      if (await s.stat(target)) throw new BackendError('exists', joinPath(target), `"${joinPath(target)}" already exists`)
      await s.rename(path, newName)
    })
  }

  // --- derived ----------------------------------------------------------------------------------

  async readFileRaw(path: ProjectPath): Promise<string | null> {
    const bytes = await this.readFileBlob(path)
    return bytes === null ? null : utf8.decode(bytes)
  }

  async readFile<T = unknown>(path: ProjectPath): Promise<T | null> {
    const text = await this.readFileRaw(path)
    if (text === null) return null
    try {
      return JSON.parse(text) as T
    } catch (err) {
      throw new BackendError('unparsable', joinPath(path), `"${joinPath(path)}" is not valid JSON: ${(err as Error).message}`, { cause: err })
    }
  }

  createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    return this.writeFile([...folder, name], text)
  }

  async fileExists(path: ProjectPath): Promise<boolean> {
    return (await this.stat(path)) !== null
  }

  async copyFile(from: ProjectPath, to: ProjectPath): Promise<void> {
    const bytes = await this.readFileBlob(from)
    if (bytes === null) throw new BackendError('notFound', joinPath(from), `"${joinPath(from)}" not found`)
    await this.writeFile(to, bytes)
  }

  async uploadFile(folder: ProjectPath, file: PickedFile): Promise<void> {
    checkPath([...folder, file.name])
    await this.writeFile([...folder, file.name], new Uint8Array(await file.arrayBuffer()))
  }

  async getFileUrl(path: ProjectPath): Promise<string | null> {
    const bytes = await this.readFileBlob(path)
    if (bytes === null) return null
    const type = contentTypeOf(path[path.length - 1] ?? '')
    return URL.createObjectURL(new Blob([bytes.slice()], type ? { type } : {}))
  }

  revokeFileUrl(url: string): void {
    URL.revokeObjectURL(url)
  }

  /** Every file below the folder, with its path relative to the folder. */
  async *walkFiles(folder: ProjectPath, prefix: ProjectPath = []): AsyncGenerator<ProjectPath> {
    for (const entry of await this.readDir(folder)) {
      if (entry.kind === 'directory') yield* this.walkFiles(entry.fullPath, [...prefix, entry.name])
      else yield [...prefix, entry.name]
    }
  }

  /** Every folder and file below the folder, folders before their content. */
  private async *walkEntries(folder: ProjectPath, prefix: ProjectPath = []): AsyncGenerator<{ rel: ProjectPath; kind: 'file' | 'directory' }> {
    for (const entry of await this.readDir(folder)) {
      const rel = [...prefix, entry.name]
      if (entry.kind === 'directory') {
        yield { rel, kind: 'directory' }
        yield* this.walkEntries(entry.fullPath, rel)
      } else yield { rel, kind: 'file' }
    }
  }

  private async zipFolders(entries: { path: ProjectPath; as: ProjectPath }[]): Promise<Uint8Array> {
    const { default: JSZip } = await import('jszip')
    const zip = new JSZip()
    for (const { path, as } of entries) {
      const bytes = path.length > 0 ? await this.readFileBlob(path) : null
      if (bytes) {
        zip.file(joinPath(as), bytes)
        continue
      }
      // Folders get their own entries, so that empty ones (an asset folder not yet filled) come back
      // when the archive is unpacked.
      if (as.length > 0) zip.folder(joinPath(as))
      for await (const { rel, kind } of this.walkEntries(path)) {
        if (kind === 'directory') {
          zip.folder(joinPath([...as, ...rel]))
          continue
        }
        const fileBytes = await this.readFileBlob([...path, ...rel])
        if (fileBytes) zip.file(joinPath([...as, ...rel]), fileBytes)
      }
    }
    return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 6 } })
  }

  projectArchive(): Promise<Uint8Array> {
    this.requireStorage()
    return this.zipFolders([{ path: [], as: [] }])
  }

  /**
   * Offers project files as a download: the whole project when the selection holds the project
   * folder, a single file under its own name, otherwise a zip of the selection.
   */
  async downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void> {
    this.requireStorage()
    if (paths.length === 0) return
    const ext = extension || 'zip'
    if (paths.some((p) => p.length === 0)) {
      offerDownload(await this.projectArchive(), `${name || 'project'}.${ext}`)
      return
    }
    if (paths.length === 1) {
      const bytes = await this.readFileBlob(paths[0])
      if (bytes) {
        offerDownload(bytes, paths[0][paths[0].length - 1] || 'download')
        return
      }
    }
    const archive = await this.zipFolders(paths.map((p) => ({ path: p, as: [p[p.length - 1]] })))
    offerDownload(archive, `${name || 'download'}.${ext}`)
  }
}
