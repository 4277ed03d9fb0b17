// The parts of the browser's directory-access interface that the DOM typings of TypeScript leave
// out: iteration over a folder, permission queries and the folder picker.

export type PermissionAnswer = 'granted' | 'denied' | 'prompt'

export interface DirectoryHandle extends FileSystemDirectoryHandle {
  values(): AsyncIterableIterator<FileSystemDirectoryHandle | FileSystemFileHandle>
  queryPermission?(descriptor: { mode: 'read' | 'readwrite' }): Promise<PermissionAnswer>
  requestPermission?(descriptor: { mode: 'read' | 'readwrite' }): Promise<PermissionAnswer>
}

export type DirectoryPicker = (options?: { mode?: 'read' | 'readwrite'; id?: string }) => Promise<FileSystemDirectoryHandle>

/** The page's folder picker, or null when the browser has none. */
export function browserDirectoryPicker(scope: object = globalThis): DirectoryPicker | null {
  const picker = (scope as { showDirectoryPicker?: DirectoryPicker }).showDirectoryPicker
  return typeof picker === 'function' ? picker.bind(scope) : null
}

const HOSTING_SITE = /(^|\.)(itch\.io|itch\.zone|hwcdn\.net)$/i

/**
 * Device folders can be opened when the browser has a folder picker and the editor is not framed
 * inside the game-hosting site (whose frames refuse the picker). When the frame test itself throws,
 * the editor assumes it is framed.
 */
export function folderPickerAvailable(win: Window | undefined = globalThis.window): boolean {
  if (!win || !browserDirectoryPicker(win)) return false
  try {
    if (win.parent === win) return true
    const referrer = win.document.referrer
    if (!referrer) return true
    return !HOSTING_SITE.test(new URL(referrer).hostname)
  } catch {
    return false
  }
}
