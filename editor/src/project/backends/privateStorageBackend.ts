// Projects as folders inside the browser's private per-site storage, below the folder "projects".

import type { BackendKind, ProjectListEntry } from './projectBackend'
import type { DirectoryHandle } from '@/platform/directoryHandles'
import { IndexedDbHandleStore, type HandleStore } from './handleStore'
import { verifyPermission } from './permission'
import { childDirectory, childFile, HandleStorage } from './handleStorage'
import { ProjectFiles } from './projectFiles'
import { describeProject, importArchiveAs, isImportStagingName, renameInProjectJson, scaffoldWriter, StorageBackend } from './storageBackend'
import { isSafeName } from './projectPaths'
import { newProjectId, writeBrowserScaffold } from './scaffold'

export interface PrivateStorageOptions {
  /** The origin's private storage root; navigator.storage.getDirectory() by default. */
  storageRoot?: () => Promise<FileSystemDirectoryHandle>
  handles?: HandleStore
}

const PROJECTS = 'projects'

/** Whether a remembered handle still reaches an existing folder. */
async function stillExists(handle: FileSystemDirectoryHandle): Promise<boolean> {
  try {
    await (handle as DirectoryHandle).values().next()
    return true
  } catch {
    return false
  }
}

export class PrivateStorageBackend extends StorageBackend {
  readonly kind: BackendKind = 'privateStorage'
  protected readonly handles: HandleStore
  private readonly storageRoot: () => Promise<FileSystemDirectoryHandle>
  /** The open project's folder. */
  protected projectHandle: FileSystemDirectoryHandle | null = null

  constructor(options: PrivateStorageOptions = {}) {
    super()
    this.storageRoot = options.storageRoot ?? (() => navigator.storage.getDirectory())
    this.handles = options.handles ?? new IndexedDbHandleStore()
  }

  protected openHandle(handle: FileSystemDirectoryHandle): void {
    this.projectHandle = handle
    this.openStorage(new HandleStorage(handle as DirectoryHandle), handle.name)
  }

  protected closeHandle(): void {
    this.projectHandle = null
    this.closeStorage()
  }

  protected async projectsFolder(): Promise<DirectoryHandle> {
    return (await (await this.storageRoot()).getDirectoryHandle(PROJECTS, { create: true })) as DirectoryHandle
  }

  async restoreSession(): Promise<boolean> {
    const handle = await this.handles.getProjectHandle()
    if (!handle) return false
    if ((await verifyPermission(handle)) && (await stillExists(handle))) {
      this.openHandle(handle)
      return true
    }
    await this.handles.clearProjectHandle().catch(() => undefined)
    return false
  }

  async saveSession(): Promise<void> {
    if (this.projectHandle) await this.handles.setProjectHandle(this.projectHandle)
  }

  async clearSession(): Promise<void> {
    await this.handles.clearProjectHandle().catch((err) => console.warn('Could not forget the last project:', err))
    this.closeHandle()
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    try {
      const projects = await this.projectsFolder()
      const list: ProjectListEntry[] = []
      for await (const child of projects.values()) {
        if (child.kind !== 'directory' || isImportStagingName(child.name)) continue
        const entry: ProjectListEntry = { id: child.name, name: child.name, modified: Date.now() }
        list.push(await describeProject(new ProjectFiles(new HandleStorage(child as DirectoryHandle)), entry, { description: true }))
      }
      return list.sort((a, b) => b.modified - a.modified)
    } catch (err) {
      console.error('Failed to list projects:', err)
      return []
    }
  }

  async openProject(id?: string): Promise<boolean> {
    if (!id || !isSafeName(id)) return false
    try {
      const dir = await childDirectory(await this.projectsFolder(), id)
      if (!dir) return false
      this.openHandle(dir)
      return true
    } catch (err) {
      console.error('Open project failed:', err)
      return false
    }
  }

  /** The projects folder when `name` is free in it; null (with a log) when the name is refused or taken. */
  private async projectsFolderWithFree(name: string): Promise<DirectoryHandle | null> {
    if (!isSafeName(name)) {
      console.error('Create project failed: refused folder name', JSON.stringify(name))
      return null
    }
    const projects = await this.projectsFolder()
    if ((await childDirectory(projects, name)) || (await childFile(projects, name))) {
      console.error(`Create project failed: a project folder "${name}" already exists`)
      return null
    }
    return projects
  }

  /** A new, empty project folder; null (with a log) when the name is refused or taken. */
  private async newProjectFolder(name: string): Promise<DirectoryHandle | null> {
    const projects = await this.projectsFolderWithFree(name)
    return projects ? ((await projects.getDirectoryHandle(name, { create: true })) as DirectoryHandle) : null
  }

  async createProject(name: string): Promise<boolean> {
    try {
      const dir = await this.newProjectFolder(name)
      if (!dir) return false
      this.openHandle(dir)
      await writeBrowserScaffold(scaffoldWriter(this), name)
      return true
    } catch (err) {
      console.error('Create project failed:', err)
      return false
    }
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    try {
      const projects = await this.projectsFolderWithFree(name)
      if (!projects) return false
      await importArchiveAs(new ProjectFiles(new HandleStorage(projects)), name, zip)
      const dir = await childDirectory(projects, name)
      if (!dir) return false
      this.openHandle(dir)
      return true
    } catch (err) {
      console.error('Create project failed:', err)
      return false
    }
  }

  async deleteProject(id: string): Promise<void> {
    try {
      if (!isSafeName(id)) throw new Error(`Refused project id "${id}"`)
      const projects = await this.projectsFolder()
      const dir = await childDirectory(projects, id)
      if (dir && this.projectHandle && (await this.projectHandle.isSameEntry(dir))) await this.clearSession()
      await projects.removeEntry(id, { recursive: true })
    } catch (err) {
      console.error('Delete project failed:', err)
    }
  }

  async renameProject(id: string, newName: string): Promise<boolean> {
    try {
      if (!isSafeName(id)) throw new Error(`Refused project id "${id}"`)
      const dir = await childDirectory(await this.projectsFolder(), id)
      if (!dir) throw new Error(`project "${id}" not found`)
      await renameInProjectJson(new ProjectFiles(new HandleStorage(dir)), newName, () => ({ name: newName, id: newProjectId(), created: Date.now() }))
      return true
    } catch (err) {
      console.error('Rename project failed:', err)
      return false
    }
  }
}
