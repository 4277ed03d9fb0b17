// The two backends that unit tests run the same cases against: private storage over in-memory
// handles, and the desktop backend over a fake host bridge. Each fixture can write raw files into a
// project folder and read them back, bypassing the backend.

import { DesktopProjectBackend } from '../desktopBackend'
import { MemoryProjectBackend } from '../memoryBackend'
import { MemoryDirectoryHandle, MemoryFileHandle } from '../memoryHandles'
import type { ProjectBackend } from '../projectBackend'
import { FakeHostBridge } from './fakeHostBridge'
import { MemoryStorage } from './memoryStorage'

export interface BackendFixture {
  label: string
  backend: ProjectBackend
  /** Creates an empty project folder and returns the id or path that opens it. */
  makeProjectFolder(folderName: string): Promise<string>
  /** Writes a file into a project folder without going through the backend. */
  put(projectId: string, path: string[], content: string | Uint8Array): Promise<void>
  /** Reads a file from a project folder without going through the backend (null when missing). */
  read(projectId: string, path: string[]): Promise<string | null>
  /** Every file path anywhere in the fixture's storage, "/"-joined. */
  allFiles(): string[]
  /** Makes the next folder dialog or picker answer with this parent (created when missing). */
  answerPicker(parentName: string): Promise<void>
  newBackend(): ProjectBackend
}

function walkMemory(dir: MemoryDirectoryHandle, prefix: string, out: string[]): void {
  for (const [name, child] of dir.children) {
    const p = prefix ? `${prefix}/${name}` : name
    if (child instanceof MemoryDirectoryHandle) walkMemory(child, p, out)
    else out.push(p)
  }
}

export function memoryFixture(): BackendFixture {
  const backend = new MemoryProjectBackend()
  const folder = async (id: string, path: string[], create: boolean) => {
    let dir = (await backend.storage.getDirectoryHandle('projects', { create: true })) as MemoryDirectoryHandle
    dir = await dir.getDirectoryHandle(id, { create })
    for (const name of path) dir = await dir.getDirectoryHandle(name, { create })
    return dir
  }
  return {
    label: 'private storage (in memory)',
    backend,
    async makeProjectFolder(name) {
      await folder(name, [], true)
      return name
    },
    async put(id, path, content) {
      const dir = await folder(id, path.slice(0, -1), true)
      const file = await dir.getFileHandle(path[path.length - 1], { create: true })
      const w = await file.createWritable()
      await w.write(content)
      await w.close()
    },
    async read(id, path) {
      try {
        const dir = await folder(id, path.slice(0, -1), false)
        const file = dir.children.get(path[path.length - 1])
        return file instanceof MemoryFileHandle ? new TextDecoder().decode(file.bytes) : null
      } catch {
        return null
      }
    },
    allFiles() {
      const out: string[] = []
      walkMemory(backend.storage, '', out)
      return out.sort()
    },
    async answerPicker() {
      throw new Error('private storage has no picker')
    },
    newBackend: () => new MemoryProjectBackend(backend.storage, backend.remembered),
  }
}

export function desktopFixture(): BackendFixture & { bridge: FakeHostBridge; storage: MemoryStorage } {
  const bridge = new FakeHostBridge()
  const storage = new MemoryStorage()
  bridge.mkdirs('/home/author')
  const backend = new DesktopProjectBackend(bridge, storage)
  return {
    label: 'desktop (fake host)',
    backend,
    bridge,
    storage,
    async makeProjectFolder(name) {
      bridge.mkdirs(`/home/author/${name}`)
      return `/home/author/${name}`
    },
    async put(id, path, content) {
      bridge.putFile([id, ...path].join('/'), content)
    },
    async read(id, path) {
      return bridge.text([id, ...path].join('/'))
    },
    allFiles() {
      return [...bridge.nodes.entries()].filter(([, n]) => n.kind === 'file').map(([k]) => k.slice(1)).sort()
    },
    async answerPicker(parentName) {
      bridge.mkdirs(`/home/${parentName}`)
      bridge.dialogAnswers.push(`/home/${parentName}`)
    },
    newBackend: () => new DesktopProjectBackend(bridge, storage),
  }
}
