// Projects as ordinary folders anywhere on the user's disk, reached through the desktop host.

import type { HostBridge } from '@/platform/hostBridge'
import { HostFileSystem } from '@/platform/hostFileSystem'
import { NO_PROJECT_OPEN, type DirEntry, type PickedFile, type ProjectBackend, type ProjectListEntry, type ProjectPath } from './projectBackend'
import { assertSafePath, isAbsolutePath, isSafeName, joinPath, lastSegment } from './projectPaths'
import { extractProjectArchive } from './archiveEntries'
import { writeDesktopScaffold } from './scaffold'
import { contentTypeOf } from './fileTypes'
import {
  LAST_PROJECT_PATH_KEY,
  readRecentProjects,
  withRecentProject,
  writeRecentProjects,
} from './recentProjects'

type Data = string | Uint8Array | ArrayBuffer | Blob | object

function nonEmptyString(v: unknown): string | null {
  return typeof v === 'string' && v.trim().length > 0 ? v.trim() : null
}

export class DesktopProjectBackend implements ProjectBackend {
  readonly kind = 'desktop' as const
  private base: string | null = null
  private readonly fs: HostFileSystem
  private readonly storage: Storage | undefined

  constructor(bridge: HostBridge, storage: Storage | undefined = globalThis.localStorage) {
    this.fs = new HostFileSystem(bridge)
    this.storage = storage
  }

  /** Makes `dir` the open project, clearing what interrupted writes left there (without waiting for it). */
  private open(dir: string): void {
    this.base = dir
    this.fs.sweepTemporaryFiles(dir).catch(() => {})
  }

  private requireBase(): string {
    if (this.base === null) throw new Error(NO_PROJECT_OPEN)
    return this.base
  }

  private async absIn(root: string, path: ProjectPath): Promise<string> {
    assertSafePath(path)
    return path.length === 0 ? root : this.fs.join(root, ...path)
  }

  private abs(path: ProjectPath): Promise<string> {
    return this.absIn(this.requireBase(), path)
  }

  private async writeIn(root: string, path: ProjectPath, data: Data): Promise<void> {
    if (path.length === 0) throw new Error('Refused to write over the project folder')
    const target = await this.absIn(root, path)
    if (path.length > 1) await this.fs.mkdir(await this.absIn(root, path.slice(0, -1)))
    if (typeof data === 'string') await this.fs.writeTextFile(target, data)
    else if (data instanceof Uint8Array || data instanceof ArrayBuffer || data instanceof Blob) await this.fs.writeFile(target, data)
    else await this.fs.writeTextFile(target, JSON.stringify(data, null, 2))
  }

  private async readTextIn(root: string, path: ProjectPath): Promise<string | null> {
    try {
      return await this.fs.readTextFile(await this.absIn(root, path))
    } catch {
      return null
    }
  }

  // --- remembered state -------------------------------------------------------------------------

  async restoreSession(): Promise<boolean> {
    const last = this.storage?.getItem(LAST_PROJECT_PATH_KEY)
    if (!last) return false
    if (await this.fs.exists(last).catch(() => false)) {
      this.open(last)
      return true
    }
    this.storage?.removeItem(LAST_PROJECT_PATH_KEY)
    return false
  }

  async saveSession(): Promise<void> {
    if (this.base === null) return
    this.storage?.setItem(LAST_PROJECT_PATH_KEY, this.base)
    writeRecentProjects(this.storage, withRecentProject(readRecentProjects(this.storage), this.base))
  }

  async clearSession(): Promise<void> {
    this.storage?.removeItem(LAST_PROJECT_PATH_KEY)
    this.base = null
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    const list: ProjectListEntry[] = []
    for (const recent of readRecentProjects(this.storage)) {
      const entry: ProjectListEntry = { id: recent.path, name: recent.name || lastSegment(recent.path), modified: 0, path: recent.path }
      try {
        const file = await this.fs.join(recent.path, 'project.json')
        const settings = JSON.parse(await this.fs.readTextFile(file))
        if (settings && typeof settings === 'object') {
          entry.name = nonEmptyString(settings.name) ?? lastSegment(recent.path)
          const icon = nonEmptyString(settings['project.icon'])
          if (icon) entry.icon = icon
        }
        entry.modified = (await this.fs.stat(file)).mtime ?? 0
      } catch {
        // a folder that moved or lost its project.json stays listed under its remembered name
      }
      list.push(entry)
    }
    return list
  }

  // --- projects ---------------------------------------------------------------------------------

  async openProject(idOrPath?: string): Promise<boolean> {
    if (idOrPath && isAbsolutePath(idOrPath)) {
      // a remembered folder that has gone away is not replaced by a dialog
      if (!(await this.fs.exists(idOrPath).catch(() => false))) return false
      this.open(idOrPath)
      return true
    }
    const chosen = await this.fs.pickFolder()
    if (!chosen) return false
    this.open(chosen)
    return true
  }

  /** Asks for a parent folder and returns the path of a new project folder in it (null when cancelled or taken). */
  private async newProjectFolder(name: string): Promise<string | null> {
    if (!isSafeName(name)) {
      console.error('Create project failed: refused folder name', JSON.stringify(name))
      return null
    }
    const parent = await this.fs.pickFolder()
    if (!parent) return null
    const dir = await this.fs.join(parent, name)
    if (await this.fs.exists(dir)) {
      console.error(`Create project failed: "${dir}" already exists`)
      return null
    }
    await this.fs.mkdir(dir)
    return dir
  }

  async createProject(name: string): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await writeDesktopScaffold(
      {
        createFolder: async (p) => this.fs.mkdir(await this.absIn(dir, p)),
        writeText: (p, text) => this.writeIn(dir, p, text),
      },
      name,
    )
    this.base = dir
    await this.saveSession()
    return true
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await extractProjectArchive(
      zip,
      {
        writeBytes: (p, bytes) => this.writeIn(dir, p, bytes),
        makeFolder: async (p) => this.fs.mkdir(await this.absIn(dir, p)),
        readText: (p) => this.readTextIn(dir, p),
        writeText: (p, text) => this.writeIn(dir, p, text),
      },
      name,
    )
    this.base = dir
    await this.saveSession()
    return true
  }

  async deleteProject(id: string): Promise<void> {
    writeRecentProjects(
      this.storage,
      readRecentProjects(this.storage).filter((e) => e.path !== id),
    )
  }

  async renameProject(id: string, newName: string): Promise<boolean> {
    try {
      const file = await this.fs.join(id, 'project.json')
      let settings: Record<string, unknown> = {}
      if (await this.fs.exists(file)) {
        const parsed = JSON.parse(await this.fs.readTextFile(file))
        // a project.json that does not hold an object is left alone rather than replaced
        if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error('project.json is not a JSON object')
        settings = parsed
      }
      settings.name = newName
      await this.fs.writeTextFile(file, JSON.stringify(settings, null, 2))
      writeRecentProjects(
        this.storage,
        readRecentProjects(this.storage).map((e) => (e.path === id ? { ...e, name: newName } : e)),
      )
      return true
    } catch (err) {
      console.error('Rename project failed:', err)
      return false
    }
  }

  isOpen(): boolean {
    return this.base !== null
  }

  folderName(): string | null {
    return this.base === null ? null : lastSegment(this.base)
  }

  // --- files ------------------------------------------------------------------------------------

  async readDir(path: ProjectPath): Promise<DirEntry[]> {
    try {
      const listing = await this.fs.readDir(await this.abs(path))
      return listing.map((e) => {
        const fullPath = [...path, e.name]
        const entry: DirEntry = {
          name: e.name,
          fullPath,
          containingPath: [...path],
          id: joinPath(fullPath),
          kind: e.isDirectory ? 'directory' : 'file',
        }
        if (!e.isDirectory) {
          entry.size = e.size
          entry.modified = e.mtime
        }
        return entry
      })
    } catch (err) {
      if ((err as Error)?.message === NO_PROJECT_OPEN) throw err
      return []
    }
  }

  async readFileRaw(path: ProjectPath): Promise<string | null> {
    const base = this.requireBase()
    if (path.length === 0) return null
    try {
      return await this.readTextIn(base, path)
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
    const base = this.requireBase()
    if (path.length === 0) return null
    try {
      return await this.fs.readFile(await this.absIn(base, path))
    } catch {
      return null
    }
  }

  async writeFile(path: ProjectPath, data: Data): Promise<void> {
    await this.writeIn(this.requireBase(), path, data)
  }

  async createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    await this.writeFile([...folder, name], text)
  }

  async createFolder(path: ProjectPath): Promise<boolean> {
    await this.fs.mkdir(await this.abs(path))
    return true
  }

  async deleteEntry(path: ProjectPath, recursive = true): Promise<boolean> {
    if (path.length === 0) throw new Error('Refused to delete the project folder')
    await this.fs.remove(await this.abs(path), recursive)
    return true
  }

  async renameEntry(path: ProjectPath, newName: string): Promise<boolean> {
    try {
      if (path.length === 0 || !isSafeName(newName)) throw new Error(`Refused name "${newName}"`)
      if (newName === path[path.length - 1]) return true
      const target = [...path.slice(0, -1), newName]
      const to = await this.abs(target)
      if (await this.fs.exists(to)) throw new Error(`"${joinPath(target)}" already exists`)
      await this.fs.rename(await this.abs(path), to)
      return true
    } catch (err) {
      console.error('Rename project failed:', err)
      return false
    }
  }

  async fileExists(path: ProjectPath): Promise<boolean> {
    const base = this.requireBase()
    try {
      return await this.fs.exists(await this.absIn(base, path))
    } catch {
      return false
    }
  }

  async uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    const base = this.requireBase()
    if (!isSafeName(file.name)) {
      console.error('uploadFile: could not resolve path - ' + joinPath([...folder, file.name]))
      return false
    }
    await this.fs.mkdir(await this.absIn(base, folder))
    await this.fs.writeFile(await this.absIn(base, [...folder, file.name]), new Uint8Array(await file.arrayBuffer()))
    return true
  }

  async getFileUrl(path: ProjectPath): Promise<string | null> {
    const bytes = await this.readFileBlob(path)
    if (!bytes) return null
    const type = contentTypeOf(path[path.length - 1] ?? '')
    return URL.createObjectURL(new Blob([bytes.slice()], type ? { type } : {}))
  }

  revokeFileUrl(url: string): void {
    URL.revokeObjectURL(url)
  }

  async downloadFiles(): Promise<void> {
    // the desktop page has no download location; exports there go through the host instead
  }

  getRawHandle(): undefined {
    return undefined
  }

  getAbsolutePath(path: ProjectPath): Promise<string> {
    return this.abs(path)
  }
}
