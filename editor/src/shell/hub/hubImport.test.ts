// @vitest-environment happy-dom
import { beforeEach, expect, test, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import JSZip from 'jszip'
import { MemoryProjectBackend } from '@/project/backends/memoryBackend'
import { MemoryDirectoryHandle, MemoryFileHandle } from '@/project/backends/memoryHandles'
import { useProjectStore } from '@/project/projectStore'
import { useHubStore } from './hubStore'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

/** Every file in the memory storage, as "/"-joined paths from its root. */
function allFiles(dir: MemoryDirectoryHandle, prefix = ''): string[] {
  const out: string[] = []
  for (const [name, child] of dir.children) {
    if (child instanceof MemoryFileHandle) out.push(prefix + name)
    else if (child instanceof MemoryDirectoryHandle) out.push(...allFiles(child, `${prefix}${name}/`))
  }
  return out.sort()
}

async function archive(entries: Record<string, string>): Promise<{ name: string; arrayBuffer(): Promise<ArrayBuffer> }> {
  const zip = new JSZip()
  for (const [name, text] of Object.entries(entries)) zip.file(name, text)
  const bytes = await zip.generateAsync({ type: 'uint8array' })
  return { name: 'Hostile.zarvok', arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer }
}

test('a hostile archive writes nothing outside the new project folder', async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  const backend = new MemoryProjectBackend()
  const hub = useHubStore()
  const file = await archive({
    'project.json': JSON.stringify({ name: 'Hostile' }),
    'assets/chapters/ok.zvcp': '{}',
    '../evil.txt': 'escaped',
    '/abs.txt': 'absolute',
    'assets/../../evil2.txt': 'escaped',
  })

  expect(await hub.importArchive(file, backend)).toBeNull()
  expect(useProjectStore().projectName).toBe('Hostile')

  const files = allFiles(backend.storage)
  expect(files.every((f) => f.startsWith('projects/Hostile/'))).toBe(true)
  expect(files).toContain('projects/Hostile/assets/chapters/ok.zvcp')
  expect(files.some((f) => /evil|abs\.txt/.test(f))).toBe(false)
})

test('an imported name that is taken gets " (1)"', async () => {
  const backend = new MemoryProjectBackend()
  const hub = useHubStore()
  hub.projects = [{ id: 'Saga', name: 'Saga', modified: 0 }]
  const file = await archive({ 'project.json': JSON.stringify({ name: 'Saga' }), 'assets/x.txt': '' })
  expect(await hub.importArchive({ ...file, name: 'Saga.zarvok' }, backend)).toBeNull()
  expect(useProjectStore().projectName).toBe('Saga (1)')
  expect(backend.projectFolder('Saga (1)')).toBeDefined()
})
