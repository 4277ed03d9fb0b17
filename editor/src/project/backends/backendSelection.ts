// Which backend serves which project, decided here and nowhere else: the desktop one inside the host,
// private storage in a browser, and folder access for folders picked on the author's device. The
// current backend is made once and kept until a project is closed.

import { hostBridge } from '@/platform/hostBridge'
import { folderPickerAvailable } from '@/platform/directoryHandles'
import type { ProjectBackend, ProjectListEntry } from './projectBackend'
import { DesktopProjectBackend } from './desktopBackend'
import { PrivateStorageBackend } from './privateStorageBackend'
import { FolderAccessBackend } from './folderAccessBackend'

let current: ProjectBackend | null = null

/** A fresh backend of the platform's own kind: the desktop's inside the host, else private storage. */
export function platformBackend(): ProjectBackend {
  const bridge = hostBridge()
  return bridge ? new DesktopProjectBackend(bridge) : new PrivateStorageBackend()
}

export function currentBackend(): ProjectBackend {
  if (!current) current = platformBackend()
  return current
}

/** The next use of `currentBackend` creates a fresh one. */
export function discardCurrentBackend(): void {
  current = null
}

/** Folders on the author's device can be opened: a browser with a folder picker, never the desktop. */
export function deviceFoldersAvailable(): boolean {
  return hostBridge() === null && folderPickerAvailable()
}

/** A fresh backend for folders picked on the author's device (browser only). */
export function deviceFolderBackend(): ProjectBackend {
  return new FolderAccessBackend()
}

/** A fresh backend of the right kind for a listed project that is not open. */
export function backendForEntry(entry: ProjectListEntry): ProjectBackend {
  return entry.source === 'device' && hostBridge() === null ? deviceFolderBackend() : platformBackend()
}

/**
 * Reopens the last project: first through the current backend, then, in a browser that can open
 * device folders, through the last device folder. Returns the backend that reopened it.
 */
export async function restoreLastProject(makeFolderAccess: () => ProjectBackend = deviceFolderBackend): Promise<ProjectBackend | null> {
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
