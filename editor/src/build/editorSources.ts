// Where the editor finds what it serves beside itself: the built-in splash archives and the player
// shells, both fetched from the editor's own origin.
import type { BuiltinSplashSource } from './buildServices'
import { SHELL_PATHS, type ShellSource } from './standaloneShell'

/**
 * Built-in splash name → archive file under splash-screens/. Only names listed here are fetched,
 * whatever a project file says. "madeByHumans" has no archive: it is looked up among the file
 * templates, which hold no such scene, so it always reports missing.
 */
export const BUILTIN_SPLASH_ARCHIVES: Record<string, string> = { zarvok: 'zarvok.zip' }

export function splashArchiveFile(builtin: string): string | null {
  return Object.prototype.hasOwnProperty.call(BUILTIN_SPLASH_ARCHIVES, builtin) ? BUILTIN_SPLASH_ARCHIVES[builtin] : null
}

async function fetchBytes(url: string): Promise<Uint8Array | null> {
  try {
    const response = await fetch(url)
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null
  } catch {
    return null
  }
}

export const fetchBuiltinSplash: BuiltinSplashSource = async (builtin) => {
  const file = splashArchiveFile(builtin)
  return file ? fetchBytes(`${import.meta.env.BASE_URL}splash-screens/${file}`) : null
}

export const fetchShell: ShellSource = (platform) => fetchBytes(SHELL_PATHS[platform])
