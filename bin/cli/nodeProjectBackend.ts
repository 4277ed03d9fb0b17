// Project files on the local disk for the command line: the same door the editor uses, served by
// Node's file system. Every path segment is checked before it is joined, so no path can leave the
// project folder, and every write goes to a temporary file that is renamed into place, so an
// interrupted write never leaves half a file behind.
import fs from 'node:fs/promises'
import { randomBytes } from 'node:crypto'
import path from 'node:path'
import {
  NO_PROJECT_OPEN,
  type DirEntry,
  type PickedFile,
  type ProjectBackend,
  type ProjectListEntry,
  type ProjectPath,
} from '../../editor/src/project/backends/projectBackend'
import { isSafeName } from '../../editor/src/project/backends/projectPaths'
import { writeDesktopScaffold } from '../../editor/src/project/backends/scaffold'
import { extractProjectArchive } from '../../editor/src/project/backends/archiveEntries'

async function toBytes(data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<Uint8Array | string> {
  if (typeof data === 'string') return data
  if (data instanceof Uint8Array) return data
  if (data instanceof ArrayBuffer) return new Uint8Array(data)
  if (typeof Blob !== 'undefined' && data instanceof Blob) return new Uint8Array(await data.arrayBuffer())
  return JSON.stringify(data, null, 2)
}

// Temporary files of atomic writes are named as the desktop host names its own, so that what a killed
// process leaves behind is recognised and swept by either.
const TEMPORARY_NAME = /^\..+\.[0-9a-f]{8}\.zarvok-tmp$/
/** A temporary file untouched this long belongs to no write still running. */
const TEMPORARY_MINIMUM_AGE_MS = 60_000
const writing = new Set<string>()

function temporaryPathFor(target: string): string {
  return path.join(path.dirname(target), `.${path.basename(target)}.${randomBytes(4).toString('hex')}.zarvok-tmp`)
}

async function throughTemporaryFile(target: string, write: (temp: string) => Promise<void>): Promise<void> {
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

export class NodeProjectBackend implements ProjectBackend {
  readonly kind = 'node' as const
  private base: string | null = null
  private readonly projectsFolder: string

  constructor(folder?: string, options: NodeBackendOptions = {}) {
    if (folder !== undefined) this.base = path.resolve(folder)
    this.projectsFolder = path.resolve(options.projectsFolder ?? process.cwd())
  }

  isOpen(): boolean {
    return this.base !== null
  }

  folderName(): string | null {
    return this.base === null ? null : path.basename(this.base)
  }

  /** The absolute path of a project path; throws for a path that would leave the project. */
  private resolve(p: ProjectPath): string {
    if (this.base === null) throw new Error(NO_PROJECT_OPEN)
    for (const name of p) if (!isSafeName(name)) throw new Error(`Unsafe path: ${p.join('/')}`)
    return path.join(this.base, ...p)
  }

  async restoreSession(): Promise<boolean> {
    return this.base !== null
  }

  async saveSession(): Promise<void> {}

  async clearSession(): Promise<void> {
    this.base = null
  }

  async listProjects(): Promise<ProjectListEntry[]> {
    if (this.base === null) return []
    const settings = await this.readFile<Record<string, unknown>>(['project.json'])
    const stat = await fs.stat(path.join(this.base, 'project.json')).catch(() => null)
    const name = typeof settings?.name === 'string' && settings.name.trim() !== '' ? settings.name : path.basename(this.base)
    return [{ id: this.base, name, modified: stat ? stat.mtimeMs : 0, path: this.base }]
  }

  async openProject(idOrPath?: string): Promise<boolean> {
    if (!idOrPath) return false
    const folder = path.resolve(idOrPath)
    const stat = await fs.stat(folder).catch(() => null)
    if (!stat?.isDirectory()) return false
    this.base = folder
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

  private writerIn(dir: string) {
    const inside = (p: ProjectPath) => {
      if (!p.every(isSafeName)) throw new Error(`Unsafe path: ${p.join('/')}`)
      return path.join(dir, ...p)
    }
    return {
      createFolder: async (p: ProjectPath) => fs.mkdir(inside(p), { recursive: true }),
      makeFolder: async (p: ProjectPath) => {
        await fs.mkdir(inside(p), { recursive: true })
      },
      writeText: (p: ProjectPath, text: string) => writeFileAtomic(inside(p), text),
      writeBytes: (p: ProjectPath, bytes: Uint8Array) => writeFileAtomic(inside(p), bytes),
      readText: (p: ProjectPath) => fs.readFile(inside(p), 'utf8').catch(() => null),
    }
  }

  async createProject(name: string): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await writeDesktopScaffold(this.writerIn(dir), name)
    this.base = dir
    return true
  }

  async createProjectFromZip(name: string, zip: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
    const dir = await this.newProjectFolder(name)
    if (!dir) return false
    await extractProjectArchive(zip, this.writerIn(dir), name)
    this.base = dir
    return true
  }

  async deleteProject(): Promise<void> {}

  async renameProject(_id: string, newName: string): Promise<boolean> {
    try {
      const settings = (await this.readFile<Record<string, unknown>>(['project.json'])) ?? {}
      settings.name = newName
      await this.writeFile(['project.json'], settings)
      return true
    } catch (e) {
      console.error('Rename project failed:', e)
      return false
    }
  }

  async readDir(p: ProjectPath): Promise<DirEntry[]> {
    try {
      const folder = this.resolve(p)
      const names = await fs.readdir(folder, { withFileTypes: true })
      const entries: DirEntry[] = []
      for (const d of names) {
        if (!d.isFile() && !d.isDirectory()) continue
        const fullPath = [...p, d.name]
        const entry: DirEntry = {
          name: d.name,
          fullPath,
          containingPath: [...p],
          id: fullPath.join('/'),
          kind: d.isDirectory() ? 'directory' : 'file',
        }
        if (d.isFile()) {
          const stat = await fs.stat(path.join(folder, d.name)).catch(() => null)
          if (stat) {
            entry.size = stat.size
            entry.modified = stat.mtimeMs
          }
        }
        entries.push(entry)
      }
      return entries
    } catch {
      return []
    }
  }

  async readFileBlob(p: ProjectPath): Promise<Uint8Array | null> {
    try {
      const buffer = await fs.readFile(this.resolve(p))
      return new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength)
    } catch {
      return null
    }
  }

  async readFileRaw(p: ProjectPath): Promise<string | null> {
    try {
      return await fs.readFile(this.resolve(p), 'utf8')
    } catch {
      return null
    }
  }

  async readFile<T = unknown>(p: ProjectPath): Promise<T | null> {
    const text = await this.readFileRaw(p)
    if (text === null) return null
    try {
      return JSON.parse(text) as T
    } catch {
      return null
    }
  }

  async writeFile(p: ProjectPath, data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<void> {
    await writeFileAtomic(this.resolve(p), await toBytes(data))
  }

  async createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    await this.writeFile([...folder, name], text)
  }

  async createFolder(p: ProjectPath): Promise<boolean> {
    try {
      await fs.mkdir(this.resolve(p), { recursive: true })
      return true
    } catch (e) {
      console.error('createFolder failed:', e)
      return false
    }
  }

  async deleteEntry(p: ProjectPath, recursive = true): Promise<boolean> {
    try {
      if (p.length === 0) throw new Error('refusing to delete the project folder')
      await fs.rm(this.resolve(p), { recursive })
      return true
    } catch (e) {
      console.error('deleteEntry failed:', e)
      return false
    }
  }

  async renameEntry(p: ProjectPath, newName: string): Promise<boolean> {
    try {
      if (p.length === 0 || !isSafeName(newName)) return false
      const target = this.resolve([...p.slice(0, -1), newName])
      if (await this.exists(target)) return false
      await fs.rename(this.resolve(p), target)
      return true
    } catch (e) {
      console.error('renameEntry failed:', e)
      return false
    }
  }

  private async exists(absolute: string): Promise<boolean> {
    return fs.access(absolute).then(
      () => true,
      () => false,
    )
  }

  async fileExists(p: ProjectPath): Promise<boolean> {
    try {
      return await this.exists(this.resolve(p))
    } catch {
      return false
    }
  }

  async uploadFile(folder: ProjectPath, file: PickedFile): Promise<boolean> {
    try {
      await this.writeFile([...folder, file.name], new Uint8Array(await file.arrayBuffer()))
      return true
    } catch (e) {
      console.error(`uploadFile: could not resolve path - ${folder.join('/')}`, e)
      return false
    }
  }

  /** Node has no object URLs that a page could show; nothing here needs them. */
  async getFileUrl(): Promise<string | null> {
    return null
  }

  revokeFileUrl(): void {}

  async downloadFiles(): Promise<void> {}

  getRawHandle(): undefined {
    return undefined
  }

  async getAbsolutePath(p: ProjectPath): Promise<string> {
    return this.resolve(p)
  }
}
