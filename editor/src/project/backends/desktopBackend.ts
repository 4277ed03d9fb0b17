// Projects as ordinary folders anywhere on the user's disk, reached through the desktop host.

import type { HostBridge } from '@/platform/hostBridge'
import { HostFileSystem } from '@/platform/hostFileSystem'
import { BackendError, NO_PROJECT_OPEN, type ProjectListEntry, type ProjectPath } from './projectBackend'
import { isAbsolutePath, isSafeName, joinPath, lastSegment } from './projectPaths'
import { writeDesktopScaffold } from './scaffold'
import { HostStorage } from './hostStorage'
import { asBackendError, checkPath, ProjectFiles } from './projectFiles'
import { fileKindOf } from '../fileKinds'
import { describeProject, importArchiveAs, renameInProjectJson, scaffoldWriter, StorageBackend } from './storageBackend'
import {
  LAST_PROJECT_PATH_KEY,
  readRecentProjects,
  withRecentProject,
  writeRecentProjects,
} from './recentProjects'

export class DesktopProjectBackend extends StorageBackend {
  readonly kind = 'desktop' as const
  private host: HostStorage | null = null
  /** Where the web view loads the open project's files from by itself; null where the host cannot say. */
  private filesUrl: Promise<string | null> | null = null
  private readonly fs: HostFileSystem
  private readonly storage: Storage | undefined

  constructor(
    private readonly bridge: HostBridge,
    storage: Storage | undefined = globalThis.localStorage,
  ) {
    super()
    this.fs = new HostFileSystem(bridge)
    this.storage = storage
  }

  private get base(): string | null {
    return this.host?.base ?? null
  }

  /** The open project's folder on disk, for work the host does on the files itself (builds, Play). */
  projectFolder(): string | null {
    return this.base
  }

  /** Makes `folder` the open project, clearing what interrupted writes left there (without waiting for it). */
  private open(folder: string): void {
    this.host = new HostStorage(this.fs, folder)
    this.filesUrl = null
    this.openStorage(this.host, lastSegment(folder))
    this.fs.sweepTemporaryFiles(folder).catch(() => {})
  }

  private close(): void {
    this.host = null
    this.filesUrl = null
    this.closeStorage()
  }

  /** The files of a folder that is not (yet) the open project. */
  private filesIn(folder: string): ProjectFiles {
    return new ProjectFiles(new HostStorage(this.fs, folder))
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
    this.close()
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    const list: ProjectListEntry[] = []
    for (const recent of readRecentProjects(this.storage)) {
      const entry: ProjectListEntry = { id: recent.path, name: recent.name || lastSegment(recent.path), modified: 0, path: recent.path }
      // a folder that moved or lost its project.json stays listed under its remembered name
      list.push(await describeProject(this.filesIn(recent.path), entry, { nameFallback: lastSegment(recent.path) }))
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

  /**
   * The parent folder for a new project `name` and the project's folder in it: `chosen` when the author
   * already chose one (a taken name there rejects with "exists", so that the author can be told),
   * otherwise asked for (null when cancelled, refused or taken).
   */
  private async pickParentWithFree(name: string, chosen?: string): Promise<{ parent: string; dir: string } | null> {
    if (!isSafeName(name)) {
      console.error('Create project failed: refused folder name', JSON.stringify(name))
      return null
    }
    const parent = chosen ?? (await this.fs.pickFolder())
    if (!parent) return null
    const dir = await this.fs.join(parent, name)
    if (await this.fs.exists(dir)) {
      if (chosen !== undefined) throw new BackendError('exists', '', `"${dir}" already exists`)
      console.error(`Create project failed: "${dir}" already exists`)
      return null
    }
    return { parent, dir }
  }

  /** Asks for a parent folder and returns the path of a new project folder in it (null when cancelled or taken). */
  private async newProjectFolder(name: string): Promise<string | null> {
    const picked = await this.pickParentWithFree(name)
    if (!picked) return null
    await this.fs.mkdir(picked.dir)
    return picked.dir
  }

  async createProject(name: string): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await writeDesktopScaffold(scaffoldWriter(this.filesIn(dir)), name)
    this.open(dir)
    await this.saveSession()
    return true
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array, parent?: string): Promise<boolean> {
    const picked = await this.pickParentWithFree(name, parent)
    if (!picked) return false
    await importArchiveAs(this.filesIn(picked.parent), name, zip)
    const dir = picked.dir
    this.open(dir)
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
      await renameInProjectJson(this.filesIn(id), newName)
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

  // --- files ------------------------------------------------------------------------------------

  async downloadFiles(): Promise<void> {
    // the desktop page has no download location; exports there go through the host instead
  }

  private projectFilesUrl(): Promise<string | null> {
    const host = this.host
    const folderUrl = this.bridge.folderUrl?.bind(this.bridge)
    if (!host || !folderUrl) return Promise.resolve(null)
    this.filesUrl ??= folderUrl(host.base).catch((err: unknown) => {
      console.warn('the host cannot serve the project by URL; files come as bytes:', err)
      return null
    })
    return this.filesUrl
  }

  /**
   * A URL the web view loads from the host directly, so the file's bytes never cross the bridge. Its
   * query changes with the file's size and time, so a replaced file is not taken from the web view's
   * cache. Videos still come as object URLs: media elements cannot play the host's own scheme.
   */
  override async getFileUrl(path: ProjectPath): Promise<string | null> {
    const name = path[path.length - 1] ?? ''
    const base = fileKindOf(name) === 'video' ? null : await this.projectFilesUrl()
    if (base === null) return super.getFileUrl(path)
    const info = await this.stat(path)
    if (info?.kind !== 'file') return null
    return `${base}${path.map(encodeURIComponent).join('/')}?v=${info.modified}-${info.size}`
  }

  override revokeFileUrl(url: string): void {
    if (url.startsWith('blob:')) super.revokeFileUrl(url)
  }

  async revealInFolder(path: ProjectPath): Promise<void> {
    if (!this.host) throw new BackendError('noProject', joinPath(path), NO_PROJECT_OPEN)
    checkPath(path)
    const absolute = await this.host.absolute(path)
    try {
      await this.bridge.invoke('opener.revealItemInDir', { path: absolute })
    } catch (err) {
      throw asBackendError(err, path, 'showing')
    }
  }
}
