// Runs the backend contract in the page against real storage: Chromium's private storage, a folder
// handle standing in for a picked device folder (the picker cannot be clicked headless), or the
// desktop host's files when the host shows this page. Every case gets a fresh, empty project folder.

import { runContract, type ContractOutcome, type ContractSubject } from '@/project/backends/testing/backendContract'
import { PrivateStorageBackend } from '@/project/backends/privateStorageBackend'
import { FolderAccessBackend } from '@/project/backends/folderAccessBackend'
import { DesktopProjectBackend } from '@/project/backends/desktopBackend'
import { MemoryHandleStore } from '@/project/backends/handleStore'
import { MemoryStorage } from '@/project/backends/testing/memoryStorage'
import type { HostBridge } from '@/platform/hostBridge'

export type SubjectKind = 'privateStorage' | 'folderAccess' | 'desktop'

let made = 0
const freshName = () => `contract-${Date.now().toString(36)}-${++made}`

async function opfsFolder(...path: string[]): Promise<FileSystemDirectoryHandle> {
  let dir = await navigator.storage.getDirectory()
  for (const name of path) dir = await dir.getDirectoryHandle(name, { create: true })
  return dir
}

function opened<T extends { openProject(id?: string): Promise<boolean> }>(backend: T, id?: string): Promise<T> {
  return backend.openProject(id).then((ok) => {
    if (!ok) throw new Error(`the backend did not open ${id ?? 'the picked folder'}`)
    return backend
  })
}

function bridge(): HostBridge {
  if (!window.zarvokHost) throw new Error('no host bridge on this page')
  return window.zarvokHost
}

const subjects: Record<SubjectKind, (base: string) => ContractSubject> = {
  privateStorage: () => ({
    async open() {
      const name = freshName()
      await opfsFolder('projects', name)
      return opened(new PrivateStorageBackend({ handles: new MemoryHandleStore() }), name)
    },
    closed: () => new PrivateStorageBackend({ handles: new MemoryHandleStore() }),
  }),
  folderAccess: () => ({
    async open() {
      const picked = await opfsFolder('picked', freshName())
      return opened(new FolderAccessBackend({ handles: new MemoryHandleStore(), storage: new MemoryStorage(), pickDirectory: async () => picked }))
    },
    closed: () => new FolderAccessBackend({ handles: new MemoryHandleStore(), storage: new MemoryStorage(), pickDirectory: async () => null }),
  }),
  desktop: (base) => ({
    async open() {
      const folder = await bridge().invoke<string>('path.join', { paths: [base, freshName()] })
      await bridge().invoke('fs.mkdir', { path: folder, recursive: true })
      return opened(new DesktopProjectBackend(bridge(), new MemoryStorage()), folder)
    },
    closed: () => new DesktopProjectBackend(bridge(), new MemoryStorage()),
  }),
}

declare global {
  interface Window {
    runBackendContract(kind: SubjectKind, base?: string): Promise<ContractOutcome[]>
    harnessReady?: boolean
  }
}

window.runBackendContract = (kind, base = '') => runContract(subjects[kind](base))
window.harnessReady = true
