// What the two browser backends share: every file operation goes to a `ProjectManager` working on
// the open project's directory handle.

import type { BackendKind, DirEntry, PickedFile, ProjectBackend, ProjectListEntry, ProjectPath } from './projectBackend'
import { ProjectManager } from './projectManager'

export abstract class HandleProjectBackend implements ProjectBackend {
  abstract readonly kind: BackendKind
  protected readonly pm = new ProjectManager()

  abstract restoreSession(): Promise<boolean>
  abstract saveSession(): Promise<void>
  abstract clearSession(): Promise<void>
  abstract listProjects(): Promise<ProjectListEntry[]>
  abstract openProject(idOrPath?: string): Promise<boolean>
  abstract createProject(name: string): Promise<boolean>
  abstract createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean>
  abstract deleteProject(id: string): Promise<void>
  abstract renameProject(id: string, newName: string): Promise<boolean>

  isOpen(): boolean {
    return this.pm.handle !== null
  }

  folderName(): string | null {
    return this.pm.handle?.name ?? null
  }

  readDir(path: ProjectPath): Promise<DirEntry[]> {
    return this.pm.readDir(path)
  }
  readFile<T = unknown>(path: ProjectPath): Promise<T | null> {
    return this.pm.readFile<T>(path)
  }
  readFileRaw(path: ProjectPath): Promise<string | null> {
    return this.pm.readFileRaw(path)
  }
  readFileBlob(path: ProjectPath): Promise<Uint8Array | null> {
    return this.pm.readFileBlob(path)
  }
  writeFile(path: ProjectPath, data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<void> {
    return this.pm.writeFile(path, data)
  }
  createFile(folder: ProjectPath, name: string, text?: string): Promise<void> {
    return this.pm.createFile(folder, name, text)
  }
  createFolder(path: ProjectPath): Promise<boolean> {
    return this.pm.createFolder(path)
  }
  deleteEntry(path: ProjectPath, recursive = true): Promise<boolean> {
    return this.pm.deleteEntry(path, recursive)
  }
  renameEntry(path: ProjectPath, newName: string): Promise<boolean> {
    return this.pm.renameEntry(path, newName)
  }
  fileExists(path: ProjectPath): Promise<boolean> {
    return this.pm.fileExists(path)
  }
  uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    return this.pm.uploadFile(folder, file)
  }
  getFileUrl(path: ProjectPath): Promise<string | null> {
    return this.pm.getFileUrl(path)
  }
  revokeFileUrl(url: string): void {
    this.pm.revokeFileUrl(url)
  }
  downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void> {
    return this.pm.downloadFiles(paths, name, extension)
  }
  getRawHandle(): FileSystemDirectoryHandle | undefined {
    return this.pm.handle ?? undefined
  }
  /** The whole open project as a zip archive (for exports). */
  projectArchive(): Promise<Uint8Array> {
    return this.pm.projectArchive()
  }
}
