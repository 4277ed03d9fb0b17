// A project folder on the desktop, reached through the host's file operations. Paths are joined to
// the folder's absolute path by the host, so the separator is always the platform's own. The host
// replaces files atomically (a temporary file renamed over the old one).

import type { HostFileSystem } from '@/platform/hostFileSystem'
import type { EntryStat, FileStorage, ProjectPath, StorageEntry } from './projectBackend'

export class HostStorage implements FileStorage {
  constructor(
    private readonly fs: HostFileSystem,
    readonly base: string,
  ) {}

  absolute(path: ProjectPath): Promise<string> {
    return path.length === 0 ? Promise.resolve(this.base) : this.fs.join(this.base, ...path)
  }

  /** The host reports a missing entry as an error like any other; only on that path is it asked which it was. */
  private async missing(absolute: string): Promise<boolean> {
    return !(await this.fs.exists(absolute).catch(() => true))
  }

  async readBytes(path: ProjectPath): Promise<Uint8Array | null> {
    const absolute = await this.absolute(path)
    try {
      return await this.fs.readFile(absolute)
    } catch (err) {
      if (await this.missing(absolute)) return null
      if ((await this.fs.stat(absolute).catch(() => null))?.isDirectory) return null
      throw err
    }
  }

  async writeBytes(path: ProjectPath, data: Uint8Array | Blob): Promise<void> {
    if (path.length > 1) await this.fs.mkdir(await this.absolute(path.slice(0, -1)))
    await this.fs.writeFile(await this.absolute(path), data)
  }

  async list(path: ProjectPath): Promise<StorageEntry[]> {
    const absolute = await this.absolute(path)
    try {
      return (await this.fs.readDir(absolute)).map((e) =>
        e.isDirectory ? { name: e.name, kind: 'directory' } : { name: e.name, kind: 'file', size: e.size, modified: e.mtime },
      )
    } catch (err) {
      if (await this.missing(absolute)) return []
      if ((await this.fs.stat(absolute).catch(() => null))?.isDirectory === false) return []
      throw err
    }
  }

  async stat(path: ProjectPath): Promise<EntryStat | null> {
    const absolute = await this.absolute(path)
    try {
      const info = await this.fs.stat(absolute)
      return { kind: info.isDirectory ? 'directory' : 'file', size: info.isDirectory ? 0 : (info.size ?? 0), modified: info.mtime ?? 0 }
    } catch (err) {
      if (await this.missing(absolute)) return null
      throw err
    }
  }

  async remove(path: ProjectPath, recursive: boolean): Promise<void> {
    const absolute = await this.absolute(path)
    try {
      await this.fs.remove(absolute, recursive)
    } catch (err) {
      if (!(await this.missing(absolute))) throw err
    }
  }

  async rename(path: ProjectPath, newName: string): Promise<void> {
    await this.fs.rename(await this.absolute(path), await this.absolute([...path.slice(0, -1), newName]))
  }

  async makeFolder(path: ProjectPath): Promise<void> {
    await this.fs.mkdir(await this.absolute(path))
  }
}
