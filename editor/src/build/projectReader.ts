import type { ProjectBackend, ProjectPath } from '@/project/backends/projectBackend'

/** What the build reads from a project: bytes by path; null when the file cannot be read. */
export interface ProjectReader {
  readBytes(path: ProjectPath): Promise<Uint8Array | null>
  /** The size of a file; null when there is no readable file at the path. */
  fileSize(path: ProjectPath): Promise<number | null>
}

export function backendReader(backend: ProjectBackend): ProjectReader {
  return {
    async readBytes(path) {
      try {
        return await backend.readFileBlob(path)
      } catch {
        return null
      }
    },
    async fileSize(path) {
      try {
        const stat = await backend.stat(path)
        return stat?.kind === 'file' ? stat.size : null
      } catch {
        return null
      }
    },
  }
}

const utf8 = new TextDecoder('utf-8')

export function decodeText(bytes: Uint8Array): string {
  return utf8.decode(bytes)
}
