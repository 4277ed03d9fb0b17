// Directory and file handles kept in memory, behaving like the browser's private file storage for
// everything `ProjectManager` uses. They let the browser backends run in tests and tools without a
// browser.

import type { DirectoryHandle } from '@/platform/directoryHandles'

function domError(name: string, message: string): Error {
  return typeof DOMException === 'function' ? new DOMException(message, name) : Object.assign(new Error(message), { name })
}

function checkName(name: string): void {
  if (!name || name === '.' || name === '..' || /[/\\]/.test(name)) throw new TypeError(`Name is not allowed: "${name}"`)
}

async function toBytes(data: unknown): Promise<Uint8Array> {
  if (typeof data === 'string') return new TextEncoder().encode(data)
  if (data instanceof Uint8Array) return data.slice()
  if (data instanceof ArrayBuffer) return new Uint8Array(data.slice(0))
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength))
  if (data instanceof Blob) return new Uint8Array(await data.arrayBuffer())
  throw new TypeError('Unsupported data for write')
}

export class MemoryFileHandle {
  readonly kind = 'file' as const
  bytes = new Uint8Array(0)
  lastModified = Date.now()

  constructor(readonly name: string) {}

  async getFile(): Promise<File> {
    return new File([this.bytes.slice()], this.name, { lastModified: this.lastModified })
  }

  async createWritable(): Promise<{ write(data: unknown): Promise<void>; close(): Promise<void>; abort(): Promise<void> }> {
    const parts: Uint8Array[] = []
    return {
      write: async (data: unknown) => {
        parts.push(await toBytes(data))
      },
      close: async () => {
        const size = parts.reduce((n, p) => n + p.length, 0)
        const out = new Uint8Array(size)
        let at = 0
        for (const p of parts) {
          out.set(p, at)
          at += p.length
        }
        this.bytes = out
        this.lastModified = Date.now()
      },
      abort: async () => {},
    }
  }

  async isSameEntry(other: unknown): Promise<boolean> {
    return other === this
  }
}

export class MemoryDirectoryHandle {
  readonly kind = 'directory' as const
  readonly children = new Map<string, MemoryDirectoryHandle | MemoryFileHandle>()
  /** Answer of queryPermission / requestPermission; undefined means the handle offers no permission query. */
  permission: 'granted' | 'denied' | 'prompt' | undefined = undefined

  constructor(readonly name: string) {}

  async getDirectoryHandle(name: string, options?: { create?: boolean }): Promise<MemoryDirectoryHandle> {
    checkName(name)
    const found = this.children.get(name)
    if (found instanceof MemoryDirectoryHandle) return found
    if (found) throw domError('TypeMismatchError', `"${name}" is a file`)
    if (!options?.create) throw domError('NotFoundError', `"${name}" not found`)
    const dir = new MemoryDirectoryHandle(name)
    this.children.set(name, dir)
    return dir
  }

  async getFileHandle(name: string, options?: { create?: boolean }): Promise<MemoryFileHandle> {
    checkName(name)
    const found = this.children.get(name)
    if (found instanceof MemoryFileHandle) return found
    if (found) throw domError('TypeMismatchError', `"${name}" is a folder`)
    if (!options?.create) throw domError('NotFoundError', `"${name}" not found`)
    const file = new MemoryFileHandle(name)
    this.children.set(name, file)
    return file
  }

  async removeEntry(name: string, options?: { recursive?: boolean }): Promise<void> {
    checkName(name)
    const found = this.children.get(name)
    if (!found) throw domError('NotFoundError', `"${name}" not found`)
    if (found instanceof MemoryDirectoryHandle && found.children.size > 0 && !options?.recursive) {
      throw domError('InvalidModificationError', `"${name}" is not empty`)
    }
    this.children.delete(name)
  }

  async *values(): AsyncIterableIterator<MemoryDirectoryHandle | MemoryFileHandle> {
    for (const child of [...this.children.values()]) yield child
  }

  async *keys(): AsyncIterableIterator<string> {
    for (const key of [...this.children.keys()]) yield key
  }

  async *entries(): AsyncIterableIterator<[string, MemoryDirectoryHandle | MemoryFileHandle]> {
    for (const entry of [...this.children.entries()]) yield entry
  }

  async isSameEntry(other: unknown): Promise<boolean> {
    return other === this
  }

  async queryPermission(): Promise<'granted' | 'denied' | 'prompt'> {
    return this.permission ?? 'granted'
  }

  async requestPermission(): Promise<'granted' | 'denied' | 'prompt'> {
    return this.permission ?? 'granted'
  }

  asHandle(): DirectoryHandle {
    return this as unknown as DirectoryHandle
  }
}
