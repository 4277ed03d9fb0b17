// Turning a new project folder into a Git repository. The repository is made by the Git library in
// a scratch file system held in memory, then its ".git" folder is copied into the project through
// the project's backend, byte for byte. The same path serves every backend (browser storage, a
// device folder, the desktop), and the scratch is gone once the copy is done.

import type { ProjectBackend, ProjectPath } from './backends/projectBackend'

export const GIT_IGNORE = [
  '# Build output',
  'build/',
  'dist/',
  '',
  '# Temporary files',
  'tmp/',
  'cache/',
  'logs/',
  '*.log',
  '',
  '# OS files',
  '.DS_Store',
  'Thumbs.db',
  '',
  '# Editor files',
  '.vscode/',
  '.idea/',
  '',
].join('\n')

type Node = { kind: 'file'; bytes: Uint8Array; mtime: number } | { kind: 'dir'; mtime: number }

function fsError(code: string, path: string): Error {
  return Object.assign(new Error(`${code}: ${path}`), { code })
}

/** The file-system calls the Git library makes, over a map of paths. */
export class ScratchFs {
  readonly nodes = new Map<string, Node>([['/', { kind: 'dir', mtime: Date.now() }]])

  private norm(path: string): string {
    const parts = path.split('/').filter((p) => p && p !== '.')
    return `/${parts.join('/')}`
  }

  private parent(path: string): string {
    const at = path.lastIndexOf('/')
    return at <= 0 ? '/' : path.slice(0, at)
  }

  private stats(node: Node) {
    const isFile = node.kind === 'file'
    return {
      type: isFile ? 'file' : 'dir',
      mode: isFile ? 0o100644 : 0o40000,
      size: isFile ? node.bytes.length : 0,
      ino: 0,
      uid: 1,
      gid: 1,
      dev: 1,
      mtimeMs: node.mtime,
      ctimeMs: node.mtime,
      isFile: () => isFile,
      isDirectory: () => !isFile,
      isSymbolicLink: () => false,
    }
  }

  readonly promises = {
    readFile: async (path: string, options?: { encoding?: string } | string) => {
      const node = this.nodes.get(this.norm(path))
      if (!node || node.kind !== 'file') throw fsError('ENOENT', path)
      const encoding = typeof options === 'string' ? options : options?.encoding
      return encoding ? new TextDecoder().decode(node.bytes) : node.bytes.slice()
    },
    writeFile: async (path: string, data: Uint8Array | string) => {
      const at = this.norm(path)
      if (this.nodes.get(this.parent(at))?.kind !== 'dir') throw fsError('ENOENT', path)
      const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : new Uint8Array(data)
      this.nodes.set(at, { kind: 'file', bytes, mtime: Date.now() })
    },
    unlink: async (path: string) => {
      if (this.nodes.get(this.norm(path))?.kind !== 'file') throw fsError('ENOENT', path)
      this.nodes.delete(this.norm(path))
    },
    readdir: async (path: string) => {
      const at = this.norm(path)
      if (this.nodes.get(at)?.kind !== 'dir') throw fsError('ENOTDIR', path)
      const prefix = at === '/' ? '/' : `${at}/`
      return [...this.nodes.keys()].filter((p) => p !== at && p.startsWith(prefix) && !p.slice(prefix.length).includes('/')).map((p) => p.slice(prefix.length))
    },
    mkdir: async (path: string) => {
      const at = this.norm(path)
      if (this.nodes.has(at)) throw fsError('EEXIST', path)
      if (this.nodes.get(this.parent(at))?.kind !== 'dir') throw fsError('ENOENT', path)
      this.nodes.set(at, { kind: 'dir', mtime: Date.now() })
    },
    rmdir: async (path: string) => {
      const at = this.norm(path)
      if ((await this.promises.readdir(path)).length) throw fsError('ENOTEMPTY', path)
      this.nodes.delete(at)
    },
    stat: async (path: string) => {
      const node = this.nodes.get(this.norm(path))
      if (!node) throw fsError('ENOENT', path)
      return this.stats(node)
    },
    lstat: async (path: string) => this.promises.stat(path),
    readlink: async (path: string): Promise<string> => {
      throw fsError('ENOENT', path)
    },
    symlink: async (_target: string, path: string): Promise<void> => {
      throw fsError('EPERM', path)
    },
    chmod: async () => {},
  }
}

/**
 * Makes the project a Git repository on the branch "main" with the default ignore file. Rejects
 * with the reason when it cannot; what was copied before a failure stays.
 */
export async function initialiseRepository(backend: ProjectBackend): Promise<void> {
  // The Git library reaches for Node's global Buffer, which pages do not have.
  if (!(globalThis as { Buffer?: unknown }).Buffer) {
    const { Buffer } = await import('buffer')
    ;(globalThis as { Buffer?: unknown }).Buffer = Buffer
  }
  const { default: git } = await import('isomorphic-git')
  const scratch = new ScratchFs()
  await git.init({ fs: scratch, dir: '/', defaultBranch: 'main' })
  await scratch.promises.writeFile('/.gitignore', GIT_IGNORE)
  await backend.writeFile(['.gitignore'], GIT_IGNORE)
  // HEAD is what makes a folder a repository to Git tools, so it is written last: a copy cut short
  // leaves no half repository that they would try to use.
  const isHead = (path: string) => path === '/.git/HEAD'
  const entries = [...scratch.nodes.entries()]
    .filter(([path]) => path === '/.git' || path.startsWith('/.git/'))
    .sort(([a], [b]) => Number(isHead(a)) - Number(isHead(b)) || a.localeCompare(b))
  for (const [path, node] of entries) {
    const projectPath: ProjectPath = path.slice(1).split('/')
    if (node.kind === 'dir') await backend.createFolder(projectPath)
    else await backend.writeFile(projectPath, node.bytes)
  }
}
