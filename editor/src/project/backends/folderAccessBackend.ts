// Projects in folders on the author's device, picked through the browser's folder picker. Every
// folder opened or created is remembered (with its handle) under a short id, so it can be listed and
// reopened on later visits once the browser grants access again.

import type { BackendKind, ProjectListEntry } from './projectBackend'
import { browserDirectoryPicker, type DirectoryHandle } from '@/platform/directoryHandles'
import { IndexedDbHandleStore, type FolderRecord, type HandleStore } from './handleStore'
import { hasPermission, verifyPermission } from './permission'
import { childDirectory, childFile, HandleStorage } from './handleStorage'
import { ProjectFiles } from './projectFiles'
import { describeProject, importArchiveAs, projectNameIn, renameInProjectJson, scaffoldWriter, StorageBackend } from './storageBackend'
import { isSafeName } from './projectPaths'
import { newProjectId, writeBrowserScaffold } from './scaffold'

export const LAST_FOLDER_KEY = 'fsa_last_project_id'

export interface FolderAccessOptions {
  handles?: HandleStore
  /** Shows the folder picker; null when the author cancels. */
  pickDirectory?: () => Promise<FileSystemDirectoryHandle | null>
  storage?: Storage
}

async function defaultPicker(): Promise<FileSystemDirectoryHandle | null> {
  const picker = browserDirectoryPicker()
  if (!picker) return null
  try {
    return await picker({ mode: 'readwrite' })
  } catch (err) {
    if ((err as { name?: string })?.name !== 'AbortError') console.error('Folder picker failed:', err)
    return null
  }
}

export class FolderAccessBackend extends StorageBackend {
  readonly kind: BackendKind = 'folderAccess'
  private readonly handles: HandleStore
  private readonly pick: () => Promise<FileSystemDirectoryHandle | null>
  private readonly storage: Storage | undefined
  private current: FolderRecord | null = null

  constructor(options: FolderAccessOptions = {}) {
    super()
    this.handles = options.handles ?? new IndexedDbHandleStore()
    this.pick = options.pickDirectory ?? defaultPicker
    this.storage = options.storage ?? globalThis.localStorage
  }

  private openRecord(record: FolderRecord): void {
    this.current = record
    this.openFolder(record.handle)
  }

  private openFolder(handle: FileSystemDirectoryHandle): void {
    this.openStorage(new HandleStorage(handle as DirectoryHandle), handle.name)
  }

  async restoreSession(): Promise<boolean> {
    const id = this.storage?.getItem(LAST_FOLDER_KEY)
    if (!id) return false
    const record = await this.handles.getFolder(id)
    if (!record || !(await verifyPermission(record.handle))) return false
    this.openRecord(record)
    return true
  }

  async saveSession(): Promise<void> {
    if (this.current) this.storage?.setItem(LAST_FOLDER_KEY, this.current.id)
  }

  async clearSession(): Promise<void> {
    this.storage?.removeItem(LAST_FOLDER_KEY)
    this.current = null
    this.closeStorage()
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    try {
      const list: ProjectListEntry[] = []
      for (const record of await this.handles.listFolders()) {
        const entry: ProjectListEntry = { id: record.id, name: record.name, modified: 0, source: 'device' }
        // an unreachable folder keeps its remembered name
        if (await hasPermission(record.handle)) await describeProject(new ProjectFiles(new HandleStorage(record.handle as DirectoryHandle)), entry)
        list.push(entry)
      }
      return list
    } catch (err) {
      console.error('Failed to list projects:', err)
      return []
    }
  }

  /** The remembered record of this folder, or a new one under a fresh id. */
  private async remember(handle: FileSystemDirectoryHandle, name: string): Promise<FolderRecord> {
    for (const record of await this.handles.listFolders()) {
      if (await record.handle.isSameEntry(handle).catch(() => false)) return record
    }
    const record: FolderRecord = { id: newProjectId(), name, handle }
    await this.handles.putFolder(record)
    return record
  }

  async openProject(id?: string): Promise<boolean> {
    try {
      const known = id ? await this.handles.getFolder(id) : null
      if (known) {
        if (!(await verifyPermission(known.handle))) return false
        this.openRecord(known)
        return true
      }
      const handle = await this.pick()
      if (!handle) return false
      const name = (await projectNameIn(new ProjectFiles(new HandleStorage(handle as DirectoryHandle)))) ?? handle.name
      this.openRecord(await this.remember(handle, name))
      return true
    } catch (err) {
      console.error('Open project failed:', err)
      return false
    }
  }

  /** A picked parent folder in which `name` is free; null when cancelled, refused or taken. */
  private async pickParentWithFree(name: string): Promise<DirectoryHandle | null> {
    if (!isSafeName(name)) {
      console.error('Create project failed: refused folder name', JSON.stringify(name))
      return null
    }
    const parent = await this.pick()
    if (!parent) return null
    if ((await childDirectory(parent, name)) || (await childFile(parent, name))) {
      console.error(`Create project failed: "${name}" already exists in the chosen folder`)
      return null
    }
    return parent
  }

  private async newFolderInPickedParent(name: string): Promise<DirectoryHandle | null> {
    const parent = await this.pickParentWithFree(name)
    return parent ? ((await parent.getDirectoryHandle(name, { create: true })) as DirectoryHandle) : null
  }

  private async finishCreation(dir: DirectoryHandle, name: string): Promise<void> {
    const record: FolderRecord = { id: newProjectId(), name, handle: dir }
    await this.handles.putFolder(record)
    this.openRecord(record)
    await this.saveSession()
  }

  async createProject(name: string): Promise<boolean> {
    try {
      const dir = await this.newFolderInPickedParent(name)
      if (!dir) return false
      this.openFolder(dir)
      await writeBrowserScaffold(scaffoldWriter(this), name)
      await this.finishCreation(dir, name)
      return true
    } catch (err) {
      console.error('Create project failed:', err)
      return false
    }
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    try {
      const parent = await this.pickParentWithFree(name)
      if (!parent) return false
      await importArchiveAs(new ProjectFiles(new HandleStorage(parent)), name, zip)
      const dir = await childDirectory(parent, name)
      if (!dir) return false
      this.openFolder(dir)
      await this.finishCreation(dir, name)
      return true
    } catch (err) {
      console.error('Create project failed:', err)
      return false
    }
  }

  async deleteProject(id: string): Promise<void> {
    try {
      await this.handles.deleteFolder(id)
    } catch (err) {
      console.error('Delete project failed:', err)
    }
  }

  async renameProject(id: string, newName: string): Promise<boolean> {
    try {
      const record = await this.handles.getFolder(id)
      if (!record) throw new Error(`project "${id}" not found`)
      if (!(await verifyPermission(record.handle))) throw new Error('permission refused')
      await renameInProjectJson(new ProjectFiles(new HandleStorage(record.handle as DirectoryHandle)), newName)
      await this.handles.putFolder({ ...record, name: newName })
      if (this.current?.id === id) this.current = { ...record, name: newName }
      return true
    } catch (err) {
      console.error('Rename project failed:', err)
      return false
    }
  }
}
