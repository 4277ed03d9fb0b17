// A project opened for building whose asset index (file-metas.json) is missing: the index is built
// from the assets folder, as the editor does on opening such a project, and handed to the build in
// place of the file. Nothing is written into the project.
import type { ProjectPath } from '../../editor/src/project/backends/projectBackend'
import { FILE_METAS_PATH, isIndexablePath, newFileMeta, serializeFileMetas } from '../../editor/src/project/fileMetas'
import type { NodeProjectBackend } from './nodeProjectBackend'

async function collectFiles(backend: NodeProjectBackend, folder: ProjectPath, out: ProjectPath[]): Promise<void> {
  for (const entry of await backend.readDir(folder)) {
    if (entry.kind === 'directory') await collectFiles(backend, entry.fullPath, out)
    else out.push(entry.fullPath)
  }
}

const isIndexFile = (p: ProjectPath) => p.length === FILE_METAS_PATH.length && p.every((name, k) => name === FILE_METAS_PATH[k])

/** The same backend, reading a freshly built index wherever it would read file-metas.json. */
export async function withIndexInMemory(backend: NodeProjectBackend): Promise<NodeProjectBackend> {
  const files: ProjectPath[] = []
  if ((await backend.stat(['assets']))?.kind === 'directory') await collectFiles(backend, ['assets'], files)
  const bytes = new TextEncoder().encode(JSON.stringify(serializeFileMetas(files.filter(isIndexablePath).map(newFileMeta)), null, 2))
  const readFromDisk = backend.readFileBlob.bind(backend)
  backend.readFileBlob = async (p: ProjectPath) => (isIndexFile(p) ? bytes.slice() : readFromDisk(p))
  return backend
}
