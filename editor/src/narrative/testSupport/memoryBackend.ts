import type { DirEntry, ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'

/**
 * Files in a Map, behind the ProjectBackend interface: enough for the chapter model's reads, writes,
 * listings and existence checks. Project-level operations are not needed here and refuse.
 */
export function memoryBackend(initial: Record<string, string> = {}) {
  const files = new Map<string, string>(Object.entries(initial))
  const writes: string[] = []
  let failWrites: string | null = null
  const key = (path: ProjectPath) => path.join('/')
  const refuse = async (): Promise<never> => {
    throw new Error('not supported by the test backend')
  }

  const backend: ProjectBackend = {
    kind: 'memory',
    restoreSession: async () => false,
    saveSession: async () => {},
    clearSession: async () => {},
    listProjects: async () => [],
    openProject: async () => true,
    createProject: refuse,
    createProjectFromZip: refuse,
    deleteProject: refuse,
    renameProject: refuse,
    async readDir(path) {
      const prefix = path.length ? `${key(path)}/` : ''
      const seen = new Map<string, DirEntry>()
      for (const file of files.keys()) {
        if (!file.startsWith(prefix)) continue
        const rest = file.slice(prefix.length).split('/')
        const name = rest[0]
        const kind = rest.length > 1 ? 'directory' : 'file'
        const fullPath = [...path, name]
        if (!seen.has(name)) seen.set(name, { name, fullPath, containingPath: [...path], id: key(fullPath), kind })
      }
      return [...seen.values()]
    },
    async readFile<T>(path: ProjectPath) {
      const text = files.get(key(path))
      if (text === undefined) return null
      try {
        return JSON.parse(text) as T
      } catch {
        return null
      }
    },
    readFileRaw: async (path) => files.get(key(path)) ?? null,
    readFileBlob: async (path) => {
      const text = files.get(key(path))
      return text === undefined ? null : new TextEncoder().encode(text)
    },
    async writeFile(path, data) {
      if (failWrites) throw new Error(failWrites)
      const text = typeof data === 'string' ? data : JSON.stringify(data, null, 2)
      files.set(key(path), text)
      writes.push(key(path))
    },
    createFile: refuse,
    createFolder: async () => {},
    deleteEntry: async (path) => files.delete(key(path)),
    renameEntry: refuse,
    fileExists: async (path) => files.has(key(path)),
    uploadFile: refuse,
    getFileUrl: async () => null,
    revokeFileUrl: () => {},
    downloadFiles: refuse,
    getRawHandle: () => undefined,
  }
  return {
    backend,
    files,
    writes,
    failWritesWith(message: string | null) {
      failWrites = message
    },
  }
}
