// Project files on the local disk for the command line: the same door the editor uses, served by
// Node's file system. Every path segment is checked before it is joined, so no path can leave the
// project folder, and every write goes to a temporary file that is renamed into place, so an
// interrupted write never leaves half a file behind.
import fs from 'node:fs/promises'
import { randomBytes } from 'node:crypto'
import path from 'node:path'
import type { EntryStat, FileStorage, ProjectListEntry, ProjectPath, StorageEntry } from '../../editor/src/project/backends/projectBackend'
import { isSafeName } from '../../editor/src/project/backends/projectPaths'
import { writeDesktopScaffold } from '../../editor/src/project/backends/scaffold'
import { ProjectFiles } from '../../editor/src/project/backends/projectFiles'
import {
  describeProject,
  importArchiveAs,
  renameInProjectJson,
  scaffoldWriter,
  StorageBackend,
} from '../../editor/src/project/backends/storageBackend'

// Temporary files of atomic writes are named as the desktop host names its own, so that what a killed
// process leaves behind is recognised and swept by either.
const TEMPORARY_NAME = /^\..+\.[0-9a-f]{8}\.zarvok-tmp$/
/** A temporary file untouched this long belongs to no write still running. */
const TEMPORARY_MINIMUM_AGE_MS = 60_000
const writing = new Set<string>()

function temporaryPathFor(target: string): string {
  return path.join(path.dirname(target), `.${path.basename(target)}.${randomBytes(4).toString('hex')}.zarvok-tmp`)
}

/** Runs `write` on a temporary file in the target's folder, then renames it over the target. */
export async function throughTemporaryFile(target: string, write: (temp: string) => Promise<void>): Promise<void> {
  await fs.mkdir(path.dirname(target), { recursive: true })
  const temp = temporaryPathFor(target)
  writing.add(temp)
  try {
    await write(temp)
    await fs.rename(temp, target)
  } catch (e) {
    await fs.rm(temp, { force: true })
    throw e
  } finally {
    writing.delete(temp)
  }
}

/** Writes through a temporary file in the same folder, renamed over the target when complete. */
export async function writeFileAtomic(target: string, data: Uint8Array | string): Promise<void> {
  await throughTemporaryFile(target, (temp) => fs.writeFile(temp, data))
}

/**
 * Removes the temporary files of atomic writes that never finished (a killed process) from `folder`
 * and below: only files named as this module names them, untouched for `minimumAgeMs` and not being
 * written here. Links are not followed; at most `maxEntries` entries are looked at. Returns the count removed.
 */
export async function sweepTemporaryFiles(folder: string, minimumAgeMs = TEMPORARY_MINIMUM_AGE_MS, maxEntries = 200_000): Promise<number> {
  const newest = Date.now() - minimumAgeMs
  const pending = [folder]
  let seen = 0
  let removed = 0
  while (pending.length > 0 && seen < maxEntries) {
    const dir = pending.pop()!
    const entries = await fs.readdir(dir, { withFileTypes: true }).catch(() => [])
    for (const entry of entries) {
      if (++seen > maxEntries) break
      const full = path.join(dir, entry.name)
      if (entry.isDirectory()) pending.push(full)
      else if (entry.isFile() && TEMPORARY_NAME.test(entry.name) && !writing.has(full)) {
        const stat = await fs.lstat(full).catch(() => null)
        if (stat && stat.mtimeMs <= newest && (await fs.rm(full).then(() => true, () => false))) removed++
      }
    }
  }
  return removed
}

export interface NodeBackendOptions {
  /** Where new projects are created (default: the working folder). */
  projectsFolder?: string
}

/** Streams a blob to disk through a temporary file, so a large archive is never copied whole in memory. */
export async function writeBlobAtomic(target: string, blob: Blob): Promise<void> {
  await throughTemporaryFile(target, async (temp) => {
    const file = await fs.open(temp, 'w')
    try {
      const reader = blob.stream().getReader()
      for (;;) {
        const { done, value } = await reader.read()
        if (done) break
        await file.write(value)
      }
    } finally {
      await file.close()
    }
  })
}

function isMissing(err: unknown): boolean {
  const code = (err as { code?: string })?.code
  return code === 'ENOENT' || code === 'ENOTDIR'
}

/** The primitives over one folder on the local disk. */
export class NodeStorage implements FileStorage {
  constructor(readonly base: string) {}

  absolute(p: ProjectPath): string {
    return path.join(this.base, ...p)
  }

  async readBytes(p: ProjectPath): Promise<Uint8Array | null> {
    try {
      const buffer = await fs.readFile(this.absolute(p))
      return new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength)
    } catch (e) {
      if (isMissing(e) || (e as { code?: string })?.code === 'EISDIR') return null
      throw e
    }
  }

  async writeBytes(p: ProjectPath, data: Uint8Array | Blob): Promise<void> {
    if (data instanceof Uint8Array) await writeFileAtomic(this.absolute(p), data)
    else await writeBlobAtomic(this.absolute(p), data)
  }

  async list(p: ProjectPath): Promise<StorageEntry[]> {
    const folder = this.absolute(p)
    let names: import('node:fs').Dirent[]
    try {
      names = await fs.readdir(folder, { withFileTypes: true })
    } catch (e) {
      if (isMissing(e)) return []
      throw e
    }
    const entries: StorageEntry[] = []
    for (const d of names) {
      if (d.isDirectory()) entries.push({ name: d.name, kind: 'directory' })
      else if (d.isFile()) {
        const stat = await fs.stat(path.join(folder, d.name)).catch(() => null)
        entries.push(stat ? { name: d.name, kind: 'file', size: stat.size, modified: stat.mtimeMs } : { name: d.name, kind: 'file' })
      }
    }
    return entries
  }

  async stat(p: ProjectPath): Promise<EntryStat | null> {
    try {
      const stat = await fs.stat(this.absolute(p))
      return stat.isDirectory() ? { kind: 'directory', size: 0, modified: stat.mtimeMs } : { kind: 'file', size: stat.size, modified: stat.mtimeMs }
    } catch (e) {
      if (isMissing(e)) return null
      throw e
    }
  }

  async remove(p: ProjectPath, recursive: boolean): Promise<void> {
    const target = this.absolute(p)
    const stat = await fs.lstat(target).catch((e) => {
      if (isMissing(e)) return null
      throw e
    })
    if (!stat) return
    if (stat.isDirectory() && !recursive) await fs.rmdir(target)
    else await fs.rm(target, { recursive })
  }

  async rename(p: ProjectPath, newName: string): Promise<void> {
    await fs.rename(this.absolute(p), this.absolute([...p.slice(0, -1), newName]))
  }

  async makeFolder(p: ProjectPath): Promise<void> {
    await fs.mkdir(this.absolute(p), { recursive: true })
  }
}

export class NodeProjectBackend extends StorageBackend {
  readonly kind = 'node' as const
  private readonly projectsFolder: string
  private storage: NodeStorage | null = null

  constructor(folder?: string, options: NodeBackendOptions = {}) {
    super()
    if (folder !== undefined) this.open(path.resolve(folder))
    this.projectsFolder = path.resolve(options.projectsFolder ?? process.cwd())
  }

  /** The file on disk behind a project path; null when no project is open or a segment is unsafe. */
  diskPath(p: ProjectPath): string | null {
    if (!this.storage || !p.every((segment) => isSafeName(segment))) return null
    return this.storage.absolute(p)
  }

  private open(folder: string): void {
    this.storage = new NodeStorage(folder)
    this.openStorage(this.storage, path.basename(folder))
  }

  async restoreSession(): Promise<boolean> {
    return this.isOpen()
  }

  async saveSession(): Promise<void> {}

  async clearSession(): Promise<void> {
    this.storage = null
    this.closeStorage()
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    if (!this.storage) return []
    const base = this.storage.base
    return [await describeProject(this, { id: base, name: path.basename(base), modified: 0, path: base })]
  }

  async openProject(idOrPath?: string): Promise<boolean> {
    if (!idOrPath) return false
    const folder = path.resolve(idOrPath)
    const stat = await fs.stat(folder).catch(() => null)
    if (!stat?.isDirectory()) return false
    this.open(folder)
    await sweepTemporaryFiles(folder)
    return true
  }

  /** A new, empty folder named after the project in the projects folder; null when the name is taken or unusable. */
  private async newProjectFolder(name: string): Promise<string | null> {
    if (!isSafeName(name)) return null
    const dir = path.join(this.projectsFolder, name)
    try {
      await fs.mkdir(dir, { recursive: false })
      return dir
    } catch (e) {
      console.error('Create project failed:', e)
      return null
    }
  }

  async createProject(name: string): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await writeDesktopScaffold(scaffoldWriter(new ProjectFiles(new NodeStorage(dir))), name)
    this.open(dir)
    return true
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    if (!isSafeName(name)) return false
    const dir = path.join(this.projectsFolder, name)
    if (await fs.lstat(dir).then(() => true, () => false)) {
      console.error(`Create project failed: "${dir}" already exists`)
      return false
    }
    await importArchiveAs(new ProjectFiles(new NodeStorage(this.projectsFolder)), name, zip)
    this.open(dir)
    return true
  }

  async deleteProject(): Promise<void> {}

  async renameProject(_id: string, newName: string): Promise<boolean> {
    try {
      await renameInProjectJson(this, newName)
      return true
    } catch (e) {
      console.error('Rename project failed:', e)
      return false
    }
  }

  async downloadFiles(): Promise<void> {}
}
