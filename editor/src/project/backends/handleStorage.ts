// A project folder reached through a browser directory handle (private storage, a folder picked on
// the device, or in-memory handles in tests). Paths are walked folder by folder from the handle.
// Writes go through the handle's writable stream, which the browser commits only when it is closed,
// so a failed write leaves the old content in place.

import type { DirectoryHandle } from '@/platform/directoryHandles'
import type { EntryStat, FileStorage, ProjectPath, StorageEntry } from './projectBackend'

function isMissing(err: unknown): boolean {
  const name = (err as { name?: string })?.name
  return name === 'NotFoundError' || name === 'TypeMismatchError'
}

export async function childDirectory(parent: FileSystemDirectoryHandle, name: string): Promise<DirectoryHandle | null> {
  try {
    return (await parent.getDirectoryHandle(name)) as DirectoryHandle
  } catch (err) {
    if (isMissing(err)) return null
    throw err
  }
}

export async function childFile(parent: FileSystemDirectoryHandle, name: string): Promise<FileSystemFileHandle | null> {
  try {
    return await parent.getFileHandle(name)
  } catch (err) {
    if (isMissing(err)) return null
    throw err
  }
}

export class HandleStorage implements FileStorage {
  constructor(readonly root: DirectoryHandle) {}

  /** The folder at `path`, or null when it (or a parent) is missing. */
  private async folderAt(path: ProjectPath, create = false): Promise<DirectoryHandle | null> {
    let dir = this.root
    for (const name of path) {
      const next: DirectoryHandle | null = create
        ? ((await dir.getDirectoryHandle(name, { create: true })) as DirectoryHandle)
        : await childDirectory(dir, name)
      if (!next) return null
      dir = next
    }
    return dir
  }

  private async entryAt(path: ProjectPath): Promise<FileSystemFileHandle | DirectoryHandle | null> {
    if (path.length === 0) return this.root
    const parent = await this.folderAt(path.slice(0, -1))
    if (!parent) return null
    const name = path[path.length - 1]
    return (await childFile(parent, name)) ?? (await childDirectory(parent, name))
  }

  async readBytes(path: ProjectPath): Promise<Uint8Array | null> {
    const parent = await this.folderAt(path.slice(0, -1))
    const handle = parent ? await childFile(parent, path[path.length - 1]) : null
    return handle ? new Uint8Array(await (await handle.getFile()).arrayBuffer()) : null
  }

  async writeBytes(path: ProjectPath, data: Uint8Array | Blob): Promise<void> {
    const dir = (await this.folderAt(path.slice(0, -1), true))!
    const file = await dir.getFileHandle(path[path.length - 1], { create: true })
    const writable = await file.createWritable()
    try {
      await writable.write(data as never)
      await writable.close()
    } catch (err) {
      await writable.abort().catch(() => undefined)
      throw err
    }
  }

  async list(path: ProjectPath): Promise<StorageEntry[]> {
    const dir = await this.folderAt(path)
    if (!dir) return []
    const entries: StorageEntry[] = []
    for await (const child of dir.values()) {
      const entry: StorageEntry = { name: child.name, kind: child.kind === 'directory' ? 'directory' : 'file' }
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
  }

  async stat(path: ProjectPath): Promise<EntryStat | null> {
    const handle = await this.entryAt(path)
    if (!handle) return null
    if (handle.kind === 'directory') return { kind: 'directory', size: 0, modified: 0 }
    const file = await (handle as FileSystemFileHandle).getFile()
    return { kind: 'file', size: file.size, modified: file.lastModified }
  }

  async remove(path: ProjectPath, recursive: boolean): Promise<void> {
    const parent = await this.folderAt(path.slice(0, -1))
    if (!parent) return
    try {
      await parent.removeEntry(path[path.length - 1], { recursive })
    } catch (err) {
      if ((err as { name?: string })?.name !== 'NotFoundError') throw err
    }
  }

  /** The handles offer no rename that works everywhere: copy under the new name, then remove the old entry. */
  async rename(path: ProjectPath, newName: string): Promise<void> {
    const target = [...path.slice(0, -1), newName]
    const source = await this.entryAt(path)
    if (source?.kind === 'file') {
      await this.writeBytes(target, await (source as FileSystemFileHandle).getFile())
    } else if (source) {
      await this.copyFolder(source as DirectoryHandle, (await this.folderAt(target, true))!)
    }
    await this.remove(path, true)
  }

  private async copyFolder(from: DirectoryHandle, to: DirectoryHandle): Promise<void> {
    for await (const child of from.values()) {
      if (child.kind === 'directory') {
        await this.copyFolder(child as DirectoryHandle, (await to.getDirectoryHandle(child.name, { create: true })) as DirectoryHandle)
      } else {
        const file = await to.getFileHandle(child.name, { create: true })
        const writable = await file.createWritable()
        await writable.write((await (child as FileSystemFileHandle).getFile()) as never)
        await writable.close()
      }
    }
  }

  async makeFolder(path: ProjectPath): Promise<void> {
    await this.folderAt(path, true)
  }
}
