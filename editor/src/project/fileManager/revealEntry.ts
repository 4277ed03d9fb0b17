// Showing a project entry in the operating system's file browser, where the backend offers it
// (the desktop host only).

import type { ProjectBackend, ProjectPath } from '../backends/projectBackend'

export function canReveal(backend: ProjectBackend | null): boolean {
  return typeof backend?.revealInFolder === 'function'
}

/** Asks the backend to show the entry in its folder; rejects with the reason when it cannot. */
export async function revealInFileBrowser(backend: ProjectBackend, path: ProjectPath): Promise<void> {
  if (!backend.revealInFolder) throw new Error('Only the desktop editor can show files in their folder')
  await backend.revealInFolder(path)
}
