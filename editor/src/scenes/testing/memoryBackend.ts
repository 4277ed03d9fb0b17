import type { DirEntry, ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'

/**
 * A tiny in-memory stand-in for the project backend, for unit tests of code that reads and writes
 * project files. Only the file operations are real; project management calls are inert.
 */
export class MemoryBackend implements ProjectBackend {
  readonly kind = 'memory' as const
  readonly files = new Map<string, string>()
  readonly reads: string[] = []
  readonly writes: string[] = []

  constructor(files: Record<string, string> = {}) {
    for (const [path, text] of Object.entries(files)) this.files.set(path, text)
  }

  private key(path: ProjectPath): string {
    return path.join('/')
  }

  async readFileRaw(path: ProjectPath): Promise<string | null> {
    this.reads.push(this.key(path))
    return this.files.get(this.key(path)) ?? null
  }
  async readFile<T = unknown>(path: ProjectPath): Promise<T | null> {
    const text = await this.readFileRaw(path)
    if (text === null) return null
    try {
      return JSON.parse(text) as T
    } catch {
      return null
    }
  }
  async writeFile(path: ProjectPath, data: string | Uint8Array | ArrayBuffer | Blob | object): Promise<void> {
    this.writes.push(this.key(path))
    this.files.set(this.key(path), typeof data === 'string' ? data : JSON.stringify(data, null, 2))
  }
  async createFile(folder: ProjectPath, name: string, text = ''): Promise<void> {
    await this.writeFile([...folder, name], text)
  }
  async fileExists(path: ProjectPath): Promise<boolean> {
    return this.files.has(this.key(path))
  }
  async readDir(path: ProjectPath): Promise<DirEntry[]> {
    const prefix = path.length ? `${this.key(path)}/` : ''
    const names = new Set<string>()
    for (const k of this.files.keys()) if (k.startsWith(prefix)) names.add(k.slice(prefix.length).split('/')[0])
    return [...names].map((name) => {
      const fullPath = [...path, name]
      const isFile = this.files.has(this.key(fullPath))
      return { name, fullPath, containingPath: path, id: this.key(fullPath), kind: isFile ? 'file' : 'directory' }
    })
  }
  async deleteEntry(path: ProjectPath): Promise<boolean> {
    return this.files.delete(this.key(path))
  }

  async restoreSession() {
    return false
  }
  async saveSession() {}
  async clearSession() {}
  async listProjects() {
    return []
  }
  async openProject() {
    return true
  }
  async createProject() {
    return true
  }
  async createProjectFromZip() {
    return false
  }
  async deleteProject() {}
  async renameProject() {
    return false
  }
  async readFileBlob(path: ProjectPath) {
    const text = this.files.get(this.key(path))
    return text === undefined ? null : new TextEncoder().encode(text)
  }
  async createFolder() {}
  async renameEntry() {
    return false
  }
  async uploadFile() {}
  async getFileUrl() {
    return null
  }
  revokeFileUrl() {}
  async downloadFiles() {}
  getRawHandle() {
    return undefined
  }
}
