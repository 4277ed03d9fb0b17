// Which backend serves the editor: the desktop one inside the host, private storage in a browser.
// The choice is made once and kept until a project is closed.

import { hostBridge } from '@/platform/hostBridge'
import { folderPickerAvailable } from '@/platform/directoryHandles'
import type { ProjectBackend } from './projectBackend'
import { DesktopProjectBackend } from './desktopBackend'
import { PrivateStorageBackend } from './privateStorageBackend'
import { FolderAccessBackend } from './folderAccessBackend'

let current: ProjectBackend | null = null

export function currentBackend(): ProjectBackend {
  if (!current) {
    const bridge = hostBridge()
    current = bridge ? new DesktopProjectBackend(bridge) : new PrivateStorageBackend()
  }
  return current
}

/** The next use of `currentBackend` creates a fresh one. */
export function discardCurrentBackend(): void {
  current = null
}

/**
 * Reopens the last project: first through the current backend, then, in a browser that can open
 * device folders, through the last device folder. Returns the backend that reopened it.
 */
export async function restoreLastProject(
  makeFolderAccess: () => ProjectBackend = () => new FolderAccessBackend(),
): Promise<ProjectBackend | null> {
  const backend = currentBackend()
  try {
    if (await backend.restoreSession()) return backend
  } catch (err) {
    console.warn('Could not reopen the last project:', err)
  }
  if (backend.kind !== 'desktop' && folderPickerAvailable()) {
    const folders = makeFolderAccess()
    try {
      if (await folders.restoreSession()) return folders
    } catch (err) {
      console.warn('Could not reopen the last device folder:', err)
    }
  }
  return null
}
