// A host bridge over an in-memory file tree with "/"-separated absolute paths, answering the file,
// dialog and path operations the way the desktop host does. For tests of the desktop backend.

import type { HostBridge, HostCommand, HostDirEntry } from '@/platform/hostBridge'
import { EDITOR_VERSION } from '@/kit/config/editorConfig'

type Node = { kind: 'dir'; mtime: number } | { kind: 'file'; bytes: Uint8Array; mtime: number }

function normalise(path: string): string {
  const parts = path.split('/').filter((s) => s.length > 0)
  return '/' + parts.join('/')
}

function parentOf(path: string): string {
  const i = path.lastIndexOf('/')
  return i <= 0 ? '/' : path.slice(0, i)
}

export class FakeHostBridge implements HostBridge {
  readonly platform = 'linux' as const
  readonly version = EDITOR_VERSION
  readonly nodes = new Map<string, Node>([['/', { kind: 'dir', mtime: 0 }]])
  /** Answers of the folder and save dialogs, taken in order; null stands for a cancelled dialog. */
  readonly dialogAnswers: (string | null)[] = []
  readonly calls: { command: string; args?: Record<string, unknown> }[] = []
  clock = 1_000
  /** What `path.documentDir` answers; null makes it fail. */
  documentDir: string | null = '/home/author'

  private tick(): number {
    return ++this.clock
  }

  mkdirs(path: string): void {
    const p = normalise(path)
    if (p === '/') return
    this.mkdirs(parentOf(p))
    const existing = this.nodes.get(p)
    if (existing?.kind === 'file') throw new Error(`not a directory: ${p}`)
    if (!existing) this.nodes.set(p, { kind: 'dir', mtime: this.tick() })
  }

  putFile(path: string, content: string | Uint8Array): void {
    const p = normalise(path)
    this.mkdirs(parentOf(p))
    const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content.slice()
    this.nodes.set(p, { kind: 'file', bytes, mtime: this.tick() })
  }

  text(path: string): string | null {
    const node = this.nodes.get(normalise(path))
    return node?.kind === 'file' ? new TextDecoder().decode(node.bytes) : null
  }

  /** Every path at or below `path`. */
  pathsBelow(path: string): string[] {
    const p = normalise(path)
    return [...this.nodes.keys()].filter((k) => k === p || k.startsWith(p === '/' ? '/' : p + '/')).sort()
  }

  private writeBytesAt(path: string, bytes: Uint8Array): void {
    const p = normalise(path)
    const parent = this.nodes.get(parentOf(p))
    if (parent?.kind !== 'dir') throw new Error(`No such directory: ${parentOf(p)}`)
    if (this.nodes.get(p)?.kind === 'dir') throw new Error(`Is a directory: ${p}`)
    this.nodes.set(p, { kind: 'file', bytes, mtime: this.tick() })
  }

  async invoke<T = unknown>(command: HostCommand, args: Record<string, unknown> = {}): Promise<T> {
    this.calls.push({ command, args })
    const path = typeof args.path === 'string' ? normalise(args.path) : ''
    switch (command) {
      case 'fs.exists':
        return this.nodes.has(path) as T
      case 'fs.readTextFile': {
        const node = this.nodes.get(path)
        if (node?.kind !== 'file') throw new Error(`No such file: ${path}`)
        return new TextDecoder().decode(node.bytes) as T
      }
      case 'fs.writeTextFile':
        this.writeBytesAt(path, new TextEncoder().encode(String(args.text)))
        return null as T
      case 'fs.mkdir':
        this.mkdirs(path)
        return null as T
      case 'fs.readDir': {
        if (this.nodes.get(path)?.kind !== 'dir') throw new Error(`No such directory: ${path}`)
        const out: HostDirEntry[] = []
        for (const [key, node] of this.nodes) {
          if (key === path || parentOf(key) !== path) continue
          out.push({
            name: key.slice(key.lastIndexOf('/') + 1),
            isDirectory: node.kind === 'dir',
            size: node.kind === 'file' ? node.bytes.length : 0,
            mtime: node.mtime,
          })
        }
        return out as T
      }
      case 'fs.stat': {
        const node = this.nodes.get(path)
        if (!node) throw new Error(`No such file: ${path}`)
        return { mtime: node.mtime, size: node.kind === 'file' ? node.bytes.length : 0, isDirectory: node.kind === 'dir' } as T
      }
      case 'fs.remove': {
        const node = this.nodes.get(path)
        if (!node) throw new Error(`No such file: ${path}`)
        const below = this.pathsBelow(path)
        if (node.kind === 'dir' && below.length > 1 && args.recursive === false) throw new Error(`Directory not empty: ${path}`)
        for (const k of below) this.nodes.delete(k)
        return null as T
      }
      case 'fs.rename': {
        const from = normalise(String(args.oldPath))
        const to = normalise(String(args.newPath))
        if (!this.nodes.has(from)) throw new Error(`No such file: ${from}`)
        if (this.nodes.get(parentOf(to))?.kind !== 'dir') throw new Error(`No such directory: ${parentOf(to)}`)
        for (const k of this.pathsBelow(from)) {
          const node = this.nodes.get(k)!
          this.nodes.delete(k)
          this.nodes.set(to + k.slice(from.length), node)
        }
        return null as T
      }
      case 'dialog.open':
      case 'dialog.save':
        return (this.dialogAnswers.length ? this.dialogAnswers.shift() : null) as T
      case 'opener.revealItemInDir':
        if (!this.nodes.has(path)) throw new Error(`cannot reveal ${path}: No such file or directory`)
        return null as T
      case 'path.documentDir':
        if (this.documentDir === null) throw new Error('no documents folder')
        return this.documentDir as T
      case 'path.join':
        return normalise((args.paths as string[]).join('/')) as T
      default:
        throw new Error(`Command not allowed: ${command}`)
    }
  }

  async readBytes(path: string): Promise<ArrayBuffer> {
    const node = this.nodes.get(normalise(path))
    if (node?.kind !== 'file') throw new Error(`No such file: ${path}`)
    return node.bytes.slice().buffer
  }

  async writeBytes(path: string, bytes: ArrayBuffer | Uint8Array | Blob): Promise<void> {
    const data =
      bytes instanceof Blob ? new Uint8Array(await bytes.arrayBuffer()) : bytes instanceof Uint8Array ? bytes.slice() : new Uint8Array(bytes.slice(0))
    this.writeBytesAt(path, data)
  }
}
