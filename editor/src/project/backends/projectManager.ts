// File operations on a project folder reached through a browser directory handle (private storage or
// a folder picked on the device). Paths are walked folder by folder from the project's handle.

import type { DirectoryHandle } from '@/platform/directoryHandles'
import { NO_PROJECT_OPEN, type DirEntry, type PickedFile, type ProjectPath } from './projectBackend'
import { isSafeName, isSafePath, joinPath } from './projectPaths'
import { extractProjectArchive, type ExtractionReport } from './archiveEntries'
import { offerDownload } from './downloads'

type Data = string | Uint8Array | ArrayBuffer | Blob | object

function isNotFound(err: unknown): boolean {
  const name = (err as { name?: string })?.name
  return name === 'NotFoundError' || name === 'TypeMismatchError'
}

function toWritable(data: Data): string | Blob | ArrayBuffer | Uint8Array {
  if (typeof data === 'string' || data instanceof Blob || data instanceof ArrayBuffer || data instanceof Uint8Array) return data
  return JSON.stringify(data, null, 2)
}

export async function childDirectory(parent: FileSystemDirectoryHandle, name: string): Promise<DirectoryHandle | null> {
  try {
    return (await parent.getDirectoryHandle(name)) as DirectoryHandle
  } catch (err) {
    if (isNotFound(err)) return null
    throw err
  }
}

export async function childFile(parent: FileSystemDirectoryHandle, name: string): Promise<FileSystemFileHandle | null> {
  try {
    return await parent.getFileHandle(name)
  } catch (err) {
    if (isNotFound(err)) return null
    throw err
  }
}

export async function writeIntoDirectory(root: FileSystemDirectoryHandle, path: ProjectPath, data: Data): Promise<void> {
  if (path.length === 0 || !isSafePath(path)) throw new Error(`Refused path "${joinPath(path)}"`)
  let dir = root
  for (const name of path.slice(0, -1)) dir = await dir.getDirectoryHandle(name, { create: true })
  const file = await dir.getFileHandle(path[path.length - 1], { create: true })
  const writable = await file.createWritable()
  try {
    await writable.write(toWritable(data) as never)
    await writable.close()
  } catch (err) {
    await writable.abort().catch(() => undefined)
    throw err
  }
}

export async function readTextInDirectory(root: FileSystemDirectoryHandle, path: ProjectPath): Promise<string | null> {
  if (path.length === 0 || !isSafePath(path)) return null
  try {
    let dir: FileSystemDirectoryHandle | null = root
    for (const name of path.slice(0, -1)) {
      dir = await childDirectory(dir, name)
      if (!dir) return null
    }
    const handle = await childFile(dir, path[path.length - 1])
    return handle ? await (await handle.getFile()).text() : null
  } catch {
    return null
  }
}

/** Every file below `dir`, with its path relative to `dir`. */
export async function* walkFiles(dir: DirectoryHandle, prefix: ProjectPath = []): AsyncGenerator<{ path: ProjectPath; handle: FileSystemFileHandle }> {
  for await (const child of dir.values()) {
    if (child.kind === 'directory') yield* walkFiles(child as DirectoryHandle, [...prefix, child.name])
    else yield { path: [...prefix, child.name], handle: child as FileSystemFileHandle }
  }
}

export class ProjectManager {
  private root: DirectoryHandle | null = null

  open(handle: FileSystemDirectoryHandle): void {
    this.root = handle as DirectoryHandle
  }

  close(): void {
    this.root = null
  }

  get handle(): DirectoryHandle | null {
    return this.root
  }

  private requireRoot(): DirectoryHandle {
    if (!this.root) throw new Error(NO_PROJECT_OPEN)
    return this.root
  }

  /** The folder at `path`, or null when it (or a parent) is missing. */
  private async folderAt(path: ProjectPath, create = false): Promise<DirectoryHandle | null> {
    let dir = this.requireRoot()
    if (!isSafePath(path)) return null
    for (const name of path) {
      const next: DirectoryHandle | null = create
        ? ((await dir.getDirectoryHandle(name, { create: true })) as DirectoryHandle)
        : await childDirectory(dir, name)
      if (!next) return null
      dir = next
    }
    return dir
  }

  private async fileAt(path: ProjectPath): Promise<FileSystemFileHandle | null> {
    this.requireRoot()
    if (path.length === 0 || !isSafePath(path)) return null
    try {
      const dir = await this.folderAt(path.slice(0, -1))
      return dir ? await childFile(dir, path[path.length - 1]) : null
    } catch {
      return null
    }
  }

  async readDir(path: ProjectPath): Promise<DirEntry[]> {
    this.requireRoot()
    try {
      const dir = await this.folderAt(path)
      if (!dir) return []
      const entries: DirEntry[] = []
      for await (const child of dir.values()) {
        const fullPath = [...path, child.name]
        const entry: DirEntry = {
          name: child.name,
          fullPath,
          containingPath: [...path],
          id: joinPath(fullPath),
          kind: child.kind === 'directory' ? 'directory' : 'file',
        }
        if (child.kind === 'file') {
          try {
            const file = await (child as FileSystemFileHandle).getFile()
            entry.size = file.size
            entry.modified = file.lastModified
          } catch {
            // size and time stay unknown
          }
        }
        entries.push(entry)
      }
      return entries
    } catch (err) {
      console.warn('readDir failed:', err)
      return []
    }
  }

  async readFileRaw(path: ProjectPath): Promise<string | null> {
    const handle = await this.fileAt(path)
    if (!handle) return null
    try {
      return await (await handle.getFile()).text()
    } catch {
      return null
    }
  }

  async readFile<T = unknown>(path: ProjectPath): Promise<T | null> {
    const text = await this.readFileRaw(path)
    if (text === null) return null
    try {
      return JSON.parse(text) as T
    } catch {
      return null
    }
  }

  async readFileBlob(path: ProjectPath): Promise<Uint8Array | null> {
    const handle = await this.fileAt(path)
    if (!handle) return null
    try {
      return new Uint8Array(await (await handle.getFile()).arrayBuffer())
    } catch {
      return null
    }
  }

  async writeFile(path: ProjectPath, data: Data): Promise<void> {
    await writeIntoDirectory(this.requireRoot(), path, data)
  }

  async createFile(folder: ProjectPath, name: string, text?: string): Promise<void> {
    await this.writeFile([...folder, name], text ?? '')
  }

  async createFolder(path: ProjectPath): Promise<boolean> {
    this.requireRoot()
    try {
      if (!isSafePath(path)) throw new Error(`Refused path "${joinPath(path)}"`)
      await this.folderAt(path, true)
      return true
    } catch (err) {
      console.error('createFolder failed:', err)
      return false
    }
  }

  async deleteEntry(path: ProjectPath, recursive = true): Promise<boolean> {
    this.requireRoot()
    try {
      if (path.length === 0 || !isSafePath(path)) throw new Error(`Refused path "${joinPath(path)}"`)
      const parent = await this.folderAt(path.slice(0, -1))
      if (!parent) throw new Error(`"${joinPath(path)}" not found`)
      await parent.removeEntry(path[path.length - 1], { recursive })
      return true
    } catch (err) {
      console.error('deleteEntry failed:', err)
      return false
    }
  }

  async copyFile(from: ProjectPath, to: ProjectPath): Promise<boolean> {
    try {
      const bytes = await this.readFileBlob(from)
      if (!bytes) throw new Error(`"${joinPath(from)}" not found`)
      await this.writeFile(to, bytes)
      return true
    } catch (err) {
      console.error('copyFile failed:', err)
      return false
    }
  }

  async moveFile(from: ProjectPath, to: ProjectPath): Promise<boolean> {
    try {
      if (!(await this.copyFile(from, to))) throw new Error(`could not copy "${joinPath(from)}"`)
      if (!(await this.deleteEntry(from, false))) throw new Error(`could not remove "${joinPath(from)}"`)
      return true
    } catch (err) {
      console.error('moveFile failed:', err)
      return false
    }
  }

  /**
   * Renames inside the same folder by copying and deleting (the handles offer no rename). Folders are
   * copied file by file before the old folder is removed; a taken name is refused.
   */
  async renameEntry(path: ProjectPath, newName: string): Promise<boolean> {
    this.requireRoot()
    try {
      if (path.length === 0 || !isSafePath(path) || !isSafeName(newName)) throw new Error(`Refused name "${newName}"`)
      const parentPath = path.slice(0, -1)
      const target = [...parentPath, newName]
      if (newName === path[path.length - 1]) return true
      const parent = await this.folderAt(parentPath)
      if (!parent) throw new Error(`"${joinPath(path)}" not found`)
      if ((await childFile(parent, newName)) || (await childDirectory(parent, newName))) {
        throw new Error(`"${joinPath(target)}" already exists`)
      }
      const file = await childFile(parent, path[path.length - 1])
      if (file) return await this.moveFile(path, target)
      const dir = await childDirectory(parent, path[path.length - 1])
      if (!dir) throw new Error(`"${joinPath(path)}" not found`)
      await this.folderAt(target, true)
      for await (const child of walkFiles(dir)) {
        if (!(await this.copyFile([...path, ...child.path], [...target, ...child.path]))) {
          throw new Error(`could not copy "${joinPath([...path, ...child.path])}"`)
        }
      }
      await copyEmptyFolders(dir, (await this.folderAt(target))!)
      return await this.deleteEntry(path, true)
    } catch (err) {
      console.error('renameEntry failed:', err)
      return false
    }
  }

  async fileExists(path: ProjectPath): Promise<boolean> {
    return (await this.fileAt(path)) !== null
  }

  async uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    this.requireRoot()
    let dir: DirectoryHandle | null = null
    try {
      dir = isSafeName(file.name) ? await this.folderAt(folder, true) : null
    } catch {
      dir = null
    }
    if (!dir) {
      console.error('uploadFile: could not resolve path - ' + joinPath([...folder, file.name]))
      return false
    }
    await writeIntoDirectory(dir, [file.name], new Uint8Array(await file.arrayBuffer()))
    return true
  }

  async getFileUrl(path: ProjectPath): Promise<string | null> {
    const handle = await this.fileAt(path)
    if (!handle) return null
    try {
      return URL.createObjectURL(await handle.getFile())
    } catch {
      return null
    }
  }

  revokeFileUrl(url: string): void {
    URL.revokeObjectURL(url)
  }

  /** The whole project folder as a zip archive. */
  async projectArchive(): Promise<Uint8Array> {
    const { default: JSZip } = await import('jszip')
    const zip = new JSZip()
    for await (const { path, handle } of walkFiles(this.requireRoot())) {
      zip.file(joinPath(path), new Uint8Array(await (await handle.getFile()).arrayBuffer()))
    }
    return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 6 } })
  }

  async downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void> {
    const root = this.requireRoot()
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
    const { default: JSZip } = await import('jszip')
    const zip = new JSZip()
    for (const path of paths) {
      const bytes = await this.readFileBlob(path)
      if (bytes) {
        zip.file(path[path.length - 1], bytes)
        continue
      }
      const dir = await this.folderAt(path)
      if (!dir || dir === root) continue
      for await (const child of walkFiles(dir)) {
        zip.file(joinPath([path[path.length - 1], ...child.path]), new Uint8Array(await (await child.handle.getFile()).arrayBuffer()))
      }
    }
    const archive = await zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 6 } })
    offerDownload(archive, `${name || 'download'}.${ext}`)
  }

  /** Writes a project archive into the open (new) project folder and rewrites its project.json. */
  async extractArchive(data: Blob | ArrayBuffer | Uint8Array, projectName: string): Promise<ExtractionReport> {
    const root = this.requireRoot()
    return extractProjectArchive(
      data,
      {
        writeBytes: (path, bytes) => writeIntoDirectory(root, path, bytes),
        makeFolder: async (path) => {
          let dir = root
          for (const name of path) dir = await dir.getDirectoryHandle(name, { create: true })
        },
        readText: (path) => readTextInDirectory(root, path),
        writeText: (path, text) => writeIntoDirectory(root, path, text),
      },
      projectName,
    )
  }
}

async function copyEmptyFolders(from: DirectoryHandle, to: DirectoryHandle): Promise<void> {
  for await (const child of from.values()) {
    if (child.kind !== 'directory') continue
    const made = (await to.getDirectoryHandle(child.name, { create: true })) as DirectoryHandle
    await copyEmptyFolders(child as DirectoryHandle, made)
  }
}
