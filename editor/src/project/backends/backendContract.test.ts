// The backend contract against the storages that run without a browser or a host: private storage
// over in-memory handles, and the desktop backend over a fake host. The command line's disk backend
// runs the same table in bin/cli; Chromium and the real host run it end to end.

import { describe, expect, test } from 'vitest'
import { backendContract, type ContractSubject } from './testing/backendContract'
import { MemoryProjectBackend } from './memoryBackend'
import { DesktopProjectBackend } from './desktopBackend'
import { FakeHostBridge } from './testing/fakeHostBridge'
import { MemoryStorage } from './testing/memoryStorage'

let folders = 0

function memorySubject(): ContractSubject {
  return {
    async open() {
      const backend = new MemoryProjectBackend()
      const name = `p${++folders}`
      await backend.storage.getDirectoryHandle('projects', { create: true }).then((p) => p.getDirectoryHandle(name, { create: true }))
      expect(await backend.openProject(name)).toBe(true)
      return backend
    },
    closed: () => new MemoryProjectBackend(),
  }
}

function fakeHostSubject(): ContractSubject {
  const bridge = new FakeHostBridge()
  return {
    async open() {
      const folder = `/home/author/p${++folders}`
      bridge.mkdirs(folder)
      const backend = new DesktopProjectBackend(bridge, new MemoryStorage())
      expect(await backend.openProject(folder)).toBe(true)
      return backend
    },
    closed: () => new DesktopProjectBackend(bridge, new MemoryStorage()),
  }
}

describe.each([
  ['private storage (in memory)', memorySubject],
  ['desktop (fake host)', fakeHostSubject],
])('%s', (_label, subject) => {
  test.each(backendContract.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    await c.run(subject())
  })
})
