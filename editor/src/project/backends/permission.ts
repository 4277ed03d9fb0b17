import type { DirectoryHandle } from '@/platform/directoryHandles'

/**
 * Read-write access to a remembered folder handle: handles without a permission query are usable as
 * they are; otherwise an existing grant is used, or one is requested. Any failure refuses.
 */
export async function verifyPermission(handle: FileSystemDirectoryHandle): Promise<boolean> {
  const h = handle as DirectoryHandle
  try {
    if (typeof h.queryPermission !== 'function') return true
    if ((await h.queryPermission({ mode: 'readwrite' })) === 'granted') return true
    if (typeof h.requestPermission !== 'function') return false
    return (await h.requestPermission({ mode: 'readwrite' })) === 'granted'
  } catch {
    return false
  }
}

/** The same test without asking the user: only an existing grant counts. */
export async function hasPermission(handle: FileSystemDirectoryHandle): Promise<boolean> {
  const h = handle as DirectoryHandle
  try {
    if (typeof h.queryPermission !== 'function') return true
    return (await h.queryPermission({ mode: 'readwrite' })) === 'granted'
  } catch {
    return false
  }
}
