import { isBackendError, type ProjectBackend, type ProjectPath } from './backends/projectBackend'
import { joinPath } from './backends/projectPaths'

/** A root file's JSON; one that cannot be read or parsed counts as absent (null), with a warning. */
export async function readRootFile(backend: ProjectBackend, path: ProjectPath): Promise<unknown> {
  try {
    return await backend.readFile<unknown>(path)
  } catch (err) {
    if (!isBackendError(err)) throw err
    console.warn(`${joinPath(path)} could not be read; it counts as absent:`, err.message)
    return null
  }
}

/**
 * Root files (project.json, styles.json, variables.json, file-metas.json) are rewritten whole from
 * memory. Writes of one file run one after another and each takes the content at the moment it
 * starts, so a slow earlier write never lands last with stale data.
 */
export function createRootFileWriter() {
  const pending = new Map<string, Promise<void>>()

  function write(backend: ProjectBackend, path: ProjectPath, content: () => string): Promise<void> {
    const key = joinPath(path)
    const previous = pending.get(key) ?? Promise.resolve()
    const next = previous.then(() => backend.writeFile(path, content()))
    const settled = next.catch(() => undefined)
    pending.set(key, settled)
    void settled.then(() => {
      if (pending.get(key) === settled) pending.delete(key)
    })
    return next
  }

  return { write, clear: () => pending.clear() }
}
