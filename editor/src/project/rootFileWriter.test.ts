import { expect, test } from 'vitest'
import type { ProjectBackend } from './backends/projectBackend'
import { MAX_ROOT_FILE_BYTES, readRootFileChecked } from './rootFileWriter'

test('a root file above the size limit is refused from its size alone, never read', async () => {
  let reads = 0
  const backend = {
    stat: async () => ({ kind: 'file', size: 1024 ** 3, modified: 0 }),
    readFileBlob: async () => {
      reads++
      return new Uint8Array(0)
    },
  } as unknown as ProjectBackend
  const read = await readRootFileChecked(backend, ['project.json'], 'projectSettings')
  expect(read).toEqual({ status: 'problem', problem: 'the file is 1024 MiB, larger than the 64 MiB a project file may be' })
  expect(reads).toBe(0)
  expect(MAX_ROOT_FILE_BYTES).toBe(64 * 1024 * 1024)
})
