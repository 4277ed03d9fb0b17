// A complete project backend held in memory: the private-storage backend over in-memory handles.
// Used by tests and by tools that work on a project without a browser.

import type { BackendKind } from './projectBackend'
import { MemoryHandleStore } from './handleStore'
import { MemoryDirectoryHandle } from './memoryHandles'
import { PrivateStorageBackend } from './privateStorageBackend'

export class MemoryProjectBackend extends PrivateStorageBackend {
  override readonly kind: BackendKind = 'memory'
  /** The storage root; projects live in its folder "projects". */
  readonly storage: MemoryDirectoryHandle
  readonly remembered: MemoryHandleStore

  constructor(storage = new MemoryDirectoryHandle(''), remembered = new MemoryHandleStore()) {
    super({ storageRoot: async () => storage.asHandle(), handles: remembered })
    this.storage = storage
    this.remembered = remembered
  }

  /** The folder of a project, for inspecting what was written. */
  projectFolder(id: string): MemoryDirectoryHandle | undefined {
    const projects = this.storage.children.get('projects')
    const found = projects instanceof MemoryDirectoryHandle ? projects.children.get(id) : undefined
    return found instanceof MemoryDirectoryHandle ? found : undefined
  }
}
