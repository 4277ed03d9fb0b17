// What goes into a build archive, apart from how it is written: an ordered list of entries, each a
// folder, bytes the build generated, or a project file to copy by its path. Every writer (in
// memory, streaming on the command line, in a browser worker) takes the same list, so the archives
// they write hold the same entries in the same order with the same Unix modes.
import type { ProjectPath } from '@/project/backends/projectBackend'

/** A regular file, rw-rw-r--: what archives have always recorded for files without a mode of their own. */
export const FILE_MODE = 0o100664
/** A folder, rwxrwxr-x. */
export const FOLDER_MODE = 0o40775
/** An executable file (the player shell, its start script). */
export const EXECUTABLE_MODE = 0o100755

export type ArchiveSource =
  | { kind: 'bytes'; bytes: Uint8Array }
  /** `size` as the project storage reported it when the build collected the file. */
  | { kind: 'file'; path: ProjectPath; size: number }

export type ArchiveEntry =
  | { name: string; folder: true; mode: number }
  | { name: string; folder: false; mode: number; source: ArchiveSource }

const utf8 = new TextEncoder()

const parentOf = (name: string): string | null => {
  const trimmed = name.endsWith('/') ? name.slice(0, -1) : name
  const at = trimmed.lastIndexOf('/')
  return at > 0 ? trimmed.slice(0, at + 1) : null
}

/**
 * Collects entries in the order the build adds them. Adding a file first adds its missing parent
 * folders (outermost first), so that unzip tools that look at folder entries see every folder;
 * adding a name twice replaces the content but keeps the entry where it was first added.
 */
export class ArchivePlan {
  private readonly byName = new Map<string, ArchiveEntry>()

  /** A view of this plan that prefixes every name with `prefix` + "/" (its folder entry is added now). */
  folder(prefix: string): ArchiveFolder {
    const folderName = `${prefix.replace(/\/+$/, '')}/`
    this.addFolder(folderName)
    return new ArchiveFolder(this, folderName)
  }

  addFolder(name: string): void {
    const folderName = name.endsWith('/') ? name : `${name}/`
    if (this.byName.has(folderName)) return
    const parent = parentOf(folderName)
    if (parent) this.addFolder(parent)
    this.byName.set(folderName, { name: folderName, folder: true, mode: FOLDER_MODE })
  }

  addBytes(name: string, content: Uint8Array | string, mode = FILE_MODE): void {
    const bytes = typeof content === 'string' ? utf8.encode(content) : content
    this.add(name, { kind: 'bytes', bytes }, mode)
  }

  addFile(name: string, path: ProjectPath, size: number, mode = FILE_MODE): void {
    this.add(name, { kind: 'file', path: [...path], size }, mode)
  }

  private add(name: string, source: ArchiveSource, mode: number): void {
    const parent = parentOf(name)
    if (parent) this.addFolder(parent)
    this.byName.set(name, { name, folder: false, mode, source })
  }

  entries(): ArchiveEntry[] {
    return [...this.byName.values()]
  }
}

/** Names below one folder of a plan. */
export class ArchiveFolder {
  constructor(
    private readonly plan: ArchivePlan,
    private readonly prefix: string,
  ) {}

  addBytes(name: string, content: Uint8Array | string, mode?: number): void {
    this.plan.addBytes(this.prefix + name, content, mode)
  }

  addFile(name: string, path: ProjectPath, size: number, mode?: number): void {
    this.plan.addFile(this.prefix + name, path, size, mode)
  }
}

/** The uncompressed size of an entry, as far as the plan knows it. */
export function entrySize(entry: ArchiveEntry): number {
  if (entry.folder) return 0
  return entry.source.kind === 'bytes' ? entry.source.bytes.byteLength : entry.source.size
}

export interface ArchiveWriteContext {
  /** Reads a project file named by a `file` entry; null when it cannot be read. */
  readFile(path: ProjectPath): Promise<Uint8Array | null>
  /** The time recorded for every entry. */
  date: Date
  /** 0–100 as the writer gets through the entries' bytes. */
  onProgress(percent: number): void
}

/** Writes a plan's entries as one zip archive (DEFLATE level 6, Unix modes recorded) somewhere. */
export interface ArchiveWriter<T extends { size: number }> {
  write(entries: readonly ArchiveEntry[], context: ArchiveWriteContext): Promise<T>
}

/** A project file a `file` entry names that has gone or cannot be read any more. */
export class ArchiveSourceMissing extends Error {
  constructor(readonly path: ProjectPath) {
    super(`Could not read ${path.join('/')} while writing the archive`)
  }
}
