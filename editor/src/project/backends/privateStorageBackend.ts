// Projects as folders inside the browser's private per-site storage, below the folder "projects".

import type { BackendKind, ProjectListEntry } from './projectBackend'
import { HandleProjectBackend } from './handleProjectBackend'
import type { DirectoryHandle } from '@/platform/directoryHandles'
import { IndexedDbHandleStore, type HandleStore } from './handleStore'
import { verifyPermission } from './permission'
import { childDirectory, childFile, readTextInDirectory, writeIntoDirectory } from './projectManager'
import { isSafeName } from './projectPaths'
import { newProjectId, writeBrowserScaffold } from './scaffold'

export interface PrivateStorageOptions {
  /** The origin's private storage root; navigator.storage.getDirectory() by default. */
  storageRoot?: () => Promise<FileSystemDirectoryHandle>
  handles?: HandleStore
}

const PROJECTS = 'projects'

function nonEmptyString(v: unknown): string | null {
  return typeof v === 'string' && v.trim().length > 0 ? v.trim() : null
}

function parseObject(text: string | null): Record<string, unknown> | null {
  if (text === null) return null
  try {
    const v = JSON.parse(text)
    return v && typeof v === 'object' && !Array.isArray(v) ? v : null
  } catch {
    return null
  }
}

/** Whether a remembered handle still reaches an existing folder. */
async function stillExists(handle: FileSystemDirectoryHandle): Promise<boolean> {
  try {
    await (handle as DirectoryHandle).values().next()
    return true
  } catch {
    return false
  }
}

export class PrivateStorageBackend extends HandleProjectBackend {
  readonly kind: BackendKind = 'privateStorage'
  protected readonly handles: HandleStore
  private readonly storageRoot: () => Promise<FileSystemDirectoryHandle>

  constructor(options: PrivateStorageOptions = {}) {
    super()
    this.storageRoot = options.storageRoot ?? (() => navigator.storage.getDirectory())
    this.handles = options.handles ?? new IndexedDbHandleStore()
  }

  protected async projectsFolder(): Promise<DirectoryHandle> {
    return (await (await this.storageRoot()).getDirectoryHandle(PROJECTS, { create: true })) as DirectoryHandle
  }

  async restoreSession(): Promise<boolean> {
    const handle = await this.handles.getProjectHandle()
    if (!handle) return false
    if ((await verifyPermission(handle)) && (await stillExists(handle))) {
      this.pm.open(handle)
      return true
    }
    await this.handles.clearProjectHandle().catch(() => undefined)
    return false
  }

  async saveSession(): Promise<void> {
    if (this.pm.handle) await this.handles.setProjectHandle(this.pm.handle)
  }

  async clearSession(): Promise<void> {
    await this.handles.clearProjectHandle().catch((err) => console.warn('Could not forget the last project:', err))
    this.pm.close()
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    try {
      const projects = await this.projectsFolder()
      const list: ProjectListEntry[] = []
      for await (const child of projects.values()) {
        if (child.kind !== 'directory') continue
        const entry: ProjectListEntry = { id: child.name, name: child.name, modified: Date.now() }
        const file = await childFile(child, 'project.json').catch(() => null)
        if (file) {
          try {
            const blob = await file.getFile()
            entry.modified = blob.lastModified
            const settings = parseObject(await blob.text())
            if (settings) {
              entry.name = nonEmptyString(settings.name) ?? child.name
              const icon = nonEmptyString(settings['project.icon'])
              if (icon) entry.icon = icon
              if (typeof settings.description === 'string') entry.description = settings.description
            }
          } catch {
            entry.modified = Date.now()
          }
        }
        list.push(entry)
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
      this.pm.open(dir)
      return true
    } catch (err) {
      console.error('Open project failed:', err)
      return false
    }
  }

  /** A new, empty project folder; null (with a log) when the name is refused or taken. */
  private async newProjectFolder(name: string): Promise<DirectoryHandle | null> {
    if (!isSafeName(name)) {
      console.error('Create project failed: refused folder name', JSON.stringify(name))
      return null
    }
    const projects = await this.projectsFolder()
    if ((await childDirectory(projects, name)) || (await childFile(projects, name))) {
      console.error(`Create project failed: a project folder "${name}" already exists`)
      return null
    }
    return (await projects.getDirectoryHandle(name, { create: true })) as DirectoryHandle
  }

  async createProject(name: string): Promise<boolean> {
    try {
      const dir = await this.newProjectFolder(name)
      if (!dir) return false
      this.pm.open(dir)
      await writeBrowserScaffold(
        { createFolder: (p) => this.pm.createFolder(p), writeText: (p, text) => this.pm.writeFile(p, text) },
        name,
      )
      return true
    } catch (err) {
      console.error('Create project failed:', err)
      return false
    }
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    try {
      const dir = await this.newProjectFolder(name)
      if (!dir) return false
      this.pm.open(dir)
      await this.pm.extractArchive(zip, name)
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
      if (dir && this.pm.handle && (await this.pm.handle.isSameEntry(dir))) await this.clearSession()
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
      const text = await readTextInDirectory(dir, ['project.json'])
      const settings = text === null ? { name: newName, id: newProjectId(), created: Date.now() } : parseObject(text)
      // a project.json that exists but does not parse is left alone rather than replaced
      if (!settings) throw new Error('project.json is not a valid JSON object')
      settings.name = newName
      await writeIntoDirectory(dir, ['project.json'], JSON.stringify(settings, null, 2))
      return true
    } catch (err) {
      console.error('Rename project failed:', err)
      return false
    }
  }
}
