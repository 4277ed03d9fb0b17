import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import type { ProjectBackend } from '@/project/backends/projectBackend'

/**
 * An open project on the in-memory backend holding `files` ("/"-joined paths to text), with direct
 * access to the stored text and a switch that makes writes fail.
 */
export async function projectWith(files: Record<string, string> = {}) {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  for (const [path, text] of Object.entries(files)) await fx.put(id, path.split('/'), text)
  const backend: ProjectBackend = fx.backend
  if (!(await backend.openProject(id))) throw new Error('the test project did not open')
  let failure: string | null = null
  const writeFile = backend.writeFile.bind(backend)
  backend.writeFile = async (path, data) => {
    if (failure) throw new Error(failure)
    return writeFile(path, data)
  }
  return {
    backend,
    read: (path: string) => fx.read(id, path.split('/')),
    write: (path: string, text: string) => fx.put(id, path.split('/'), text),
    failWritesWith(message: string | null) {
      failure = message
    },
  }
}
