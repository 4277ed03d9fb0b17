// The only door to project files. Paths are lists of names relative to the open project's folder,
// e.g. ['assets', 'scenes', 'Intro.zvsc']. Reads never throw: missing or unreadable files give null,
// missing folders list as empty.

export type ProjectPath = string[]

export interface DirEntry {
  name: string
  fullPath: ProjectPath
  containingPath: ProjectPath
  /** fullPath joined with "/" */
  id: string
  kind: 'file' | 'directory'
  size?: number
  modified?: number
}

export interface ProjectListEntry {
  id: string
  name: string
  modified: number
  path?: string
  icon?: string
  description?: string
}

/** A file the author picked (an <input type=file> File, or anything with a name and bytes). */
export interface PickedFile {
  name: string
  arrayBuffer(): Promise<ArrayBuffer>
}

export interface ProjectBackend {
  readonly kind: 'desktop' | 'privateStorage' | 'folderAccess' | 'memory' | 'node'

  restoreSession(): Promise<boolean>
  saveSession(): Promise<void>
  clearSession(): Promise<void>
  listProjects(): Promise<ProjectListEntry[]>
  openProject(idOrPath?: string): Promise<boolean>
  createProject(name: string): Promise<boolean>
  createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean>
  deleteProject(id: string): Promise<void>
  renameProject(id: string, newName: string): Promise<boolean>

  readDir(path: ProjectPath): Promise<DirEntry[]>
  readFile<T = unknown>(path: ProjectPath): Promise<T | null>
  readFileRaw(path: ProjectPath): Promise<string | null>
  readFileBlob(path: ProjectPath): Promise<Uint8Array | null>
  /** Text is written as it is; any other value as JSON with two-space indentation. */
  writeFile(path: ProjectPath, data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<void>
  createFile(folder: ProjectPath, name: string, text?: string): Promise<void>
  createFolder(path: ProjectPath): Promise<void>
  deleteEntry(path: ProjectPath, recursive?: boolean): Promise<boolean>
  renameEntry(path: ProjectPath, newName: string): Promise<boolean>
  fileExists(path: ProjectPath): Promise<boolean>
  uploadFile(folder: ProjectPath, file: PickedFile): Promise<void>
  getFileUrl(path: ProjectPath): Promise<string | null>
  revokeFileUrl(url: string): void
  downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void>
  getRawHandle(): FileSystemDirectoryHandle | undefined
  getAbsolutePath?(path: ProjectPath): Promise<string>
}
