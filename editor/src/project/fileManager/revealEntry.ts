// Showing a project entry in the operating system's file browser (desktop host only).

import { hostBridge } from '@/platform/hostBridge'
import type { ProjectBackend, ProjectPath } from '../backends/projectBackend'

export function canReveal(backend: ProjectBackend | null): boolean {
  return !!backend?.getAbsolutePath && hostBridge() !== null
}

/** Asks the host to show the entry in its folder; rejects with the host's reason when it cannot. */
export async function revealInFileBrowser(backend: ProjectBackend, path: ProjectPath): Promise<void> {
  const bridge = hostBridge()
  if (!bridge || !backend.getAbsolutePath) throw new Error('Only the desktop editor can show files in their folder')
  const absolute = await backend.getAbsolutePath(path)
  await bridge.invoke('opener.revealItemInDir', { path: absolute })
}
