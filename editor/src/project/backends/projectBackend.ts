// The only door to project files. Paths are lists of names relative to the open project's folder,
// e.g. ['assets', 'scenes', 'Intro.zvsc']. Every backend refuses path segments that are empty, "." or
// "..", or that hold a separator, so no path can leave the project folder.
//
// One failure convention for every operation of every backend: missing data is no failure (a missing
// file reads as null, a missing folder lists as empty, removing what is not there does nothing);
// every real failure rejects with a `BackendError` whose `code` says what went wrong. A file that
// exists but does not parse is a `BackendError` with code "unparsable", never null, so callers can
// tell a broken document from an absent one.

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

/** What `stat` knows about an entry; cheap enough to ask for every open document. */
export interface EntryStat {
  kind: 'file' | 'directory'
  /** bytes; 0 for folders */
  size: number
  /** milliseconds since 1970; 0 when the storage does not know (folders in browser storage) */
  modified: number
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

export type BackendErrorCode =
  /** a path segment that could leave the folder, or a path that names no file where one is needed */
  | 'invalidPath'
  /** a file operation on a backend without an open project */
  | 'noProject'
  /** the target name is already taken */
  | 'exists'
  /** the operation needs an entry that is not there (the source of a rename or copy) */
  | 'notFound'
  /** the storage refused access */
  | 'permission'
  /** the entry is there but its content cannot be read */
  | 'unreadable'
  /** the file was read but is not valid JSON */
  | 'unparsable'
  /** any other failure of the storage underneath */
  | 'io'

/** The one error every backend operation rejects with. */
export class BackendError extends Error {
  override readonly name = 'BackendError'

  constructor(
    readonly code: BackendErrorCode,
    /** the project path concerned, "/"-joined ('' for the project folder or none) */
    readonly path: string,
    message: string,
    options?: { cause?: unknown },
  ) {
    super(message, options)
  }
}

export function isBackendError(err: unknown, code?: BackendErrorCode): err is BackendError {
  return err instanceof BackendError && (code === undefined || err.code === code)
}

/** The message of a backend operation on a backend that has no project open. */
export const NO_PROJECT_OPEN = 'No project open'

/** Data a file can be written from: text and bytes as they are, any other value as indented JSON. */
export type WritableData = string | Uint8Array | ArrayBuffer | Blob | object

/** An entry of a primitive listing. */
export interface StorageEntry {
  name: string
  kind: 'file' | 'directory'
  size?: number
  modified?: number
}

/**
 * The primitive operations each storage implements for one project folder. Paths reach them already
 * checked. Implementations may throw whatever their platform throws; the backend turns it into a
 * `BackendError`.
 */
export interface FileStorage {
  /** The file's bytes; null when there is no file at the path (missing, or a folder). */
  readBytes(path: ProjectPath): Promise<Uint8Array | null>
  /** Replaces the whole file at once, so a reader never sees half of it; creates missing folders. */
  writeBytes(path: ProjectPath, data: Uint8Array | Blob): Promise<void>
  /** The folder's entries; empty when the folder is missing. */
  list(path: ProjectPath): Promise<StorageEntry[]>
  stat(path: ProjectPath): Promise<EntryStat | null>
  /** Removes a file or folder; nothing when it is missing. */
  remove(path: ProjectPath, recursive: boolean): Promise<void>
  /** Renames inside the same folder; the backend has checked that the source exists and the name is free. */
  rename(path: ProjectPath, newName: string): Promise<void>
  /** Creates the folder and its missing parents. */
  makeFolder(path: ProjectPath): Promise<void>
}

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
  /**
   * On success the new project is open in this backend. `parent`: the folder the author already chose
   * for it (the desktop); without it a backend that needs one asks. A parent that already holds `name`
   * rejects with "exists".
   */
  createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array, parent?: string): Promise<boolean>
  deleteProject(id: string): Promise<void>
  renameProject(id: string, newName: string): Promise<boolean>

  /** True while a project is open. */
  isOpen(): boolean
  /** The open project's folder name (null when none is open). */
  folderName(): string | null

  readDir(path: ProjectPath): Promise<DirEntry[]>
  /** null when nothing is at the path. */
  stat(path: ProjectPath): Promise<EntryStat | null>
  /** Parsed JSON; null when the file is missing; a `BackendError` "unparsable" when it does not parse. */
  readFile<T = unknown>(path: ProjectPath): Promise<T | null>
  readFileRaw(path: ProjectPath): Promise<string | null>
  readFileBlob(path: ProjectPath): Promise<Uint8Array | null>
  /** Text is written as it is; any other value as JSON with two-space indentation. Creates missing folders. */
  writeFile(path: ProjectPath, data: WritableData): Promise<void>
  createFile(folder: ProjectPath, name: string, text?: string): Promise<void>
  /** Creates the folder and its missing parents; an existing folder is fine. */
  createFolder(path: ProjectPath): Promise<void>
  deleteEntry(path: ProjectPath, recursive?: boolean): Promise<void>
  /** Renames within the same folder; a taken name rejects with "exists". */
  renameEntry(path: ProjectPath, newName: string): Promise<void>
  /** Copies a file's bytes to another path (replacing what is there). */
  copyFile(from: ProjectPath, to: ProjectPath): Promise<void>
  /** True when a file or folder is at the path. */
  fileExists(path: ProjectPath): Promise<boolean>
  uploadFile(folder: ProjectPath, file: PickedFile): Promise<void>
  /** An object URL of the file's bytes; null when the file is missing. Release it with `revokeFileUrl`. */
  getFileUrl(path: ProjectPath): Promise<string | null>
  revokeFileUrl(url: string): void
  /** The whole open project as a zip archive. */
  projectArchive(): Promise<Uint8Array>
  downloadFiles(paths: ProjectPath[], name?: string, extension?: string): Promise<void>
  /** Shows the entry in the operating system's file browser; only where the platform has one. */
  revealInFolder?(path: ProjectPath): Promise<void>
}
