// The only door to project files. Paths are lists of names relative to the open project's folder,
// e.g. ['assets', 'scenes', 'Intro.zvsc']. Reads never throw: missing or unreadable files give null,
// missing folders list as empty. Every backend refuses path segments that are empty, "." or "..", or
// that hold a separator, so no path can leave the project folder.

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
  /** "device" for folders picked in the browser's folder picker. */
  source?: 'device'
}

/** A file the author picked (an <input type=file> File, or anything with a name and bytes). */
export interface PickedFile {
  name: string
  arrayBuffer(): Promise<ArrayBuffer>
}

export type BackendKind = 'desktop' | 'privateStorage' | 'folderAccess' | 'memory' | 'node'

export interface ProjectBackend {
  readonly kind: BackendKind

  /** Reopens the last project; true when one is open afterwards. */
  restoreSession(): Promise<boolean>
  saveSession(): Promise<void>
  /** Forgets the last project and closes the open one. */
  clearSession(): Promise<void>
  listProjects(): Promise<ProjectListEntry[]>
  openProject(idOrPath?: string): Promise<boolean>
  /** On success the new project is open in this backend. */
  createProject(name: string): Promise<boolean>
  /** On success the new project is open in this backend. */
  createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean>
  deleteProject(id: string): Promise<void>
  renameProject(id: string, newName: string): Promise<boolean>

  /** True while a project is open. */
  isOpen(): boolean
  /** The open project's folder name (null when none is open). */
  folderName(): string | null

  readDir(path: ProjectPath): Promise<DirEntry[]>
  readFile<T = unknown>(path: ProjectPath): Promise<T | null>
  readFileRaw(path: ProjectPath): Promise<string | null>
  readFileBlob(path: ProjectPath): Promise<Uint8Array | null>
  /** Text is written as it is; any other value as JSON with two-space indentation. Creates missing folders. */
  writeFile(path: ProjectPath, data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<void>
  createFile(folder: ProjectPath, name: string, text?: string): Promise<void>
  createFolder(path: ProjectPath): Promise<boolean>
  deleteEntry(path: ProjectPath, recursive?: boolean): Promise<boolean>
  /** Renames within the same folder; refuses when the new name is taken. */
  renameEntry(path: ProjectPath, newName: string): Promise<boolean>
  fileExists(path: ProjectPath): Promise<boolean>
  uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean>
  getFileUrl(path: ProjectPath): Promise<string | null>
  revokeFileUrl(url: string): void
  downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void>
  getRawHandle(): FileSystemDirectoryHandle | undefined
  getAbsolutePath?(path: ProjectPath): Promise<string>
}

/** Thrown by file operations of a backend that has no project open. */
export const NO_PROJECT_OPEN = 'No project open'
