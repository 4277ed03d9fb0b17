// What the command line reads beside the project: the built-in splash archives and the player
// shells, from the same files the editor serves.
import fs from 'node:fs/promises'
import { existsSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import type { BuiltinSplashSource } from '../../editor/src/build/buildServices'
import { splashArchiveFile } from '../../editor/src/build/editorSources'
import { SHELL_PATHS, type ShellSource } from '../../editor/src/build/standaloneShell'

/** The checkout the command runs from: ZARVOK_HOME, or the first folder above this file with static/splash-screens. */
export function findHome(start = path.dirname(fileURLToPath(import.meta.url))): string | null {
  if (process.env.ZARVOK_HOME) return path.resolve(process.env.ZARVOK_HOME)
  for (let dir = start; ; dir = path.dirname(dir)) {
    if (existsSync(path.join(dir, 'static', 'splash-screens'))) return dir
    if (path.dirname(dir) === dir) return null
  }
}

async function readOrNull(file: string): Promise<Uint8Array | null> {
  try {
    return new Uint8Array(await fs.readFile(file))
  } catch {
    return null
  }
}

export function diskSplashSource(home: string | null): BuiltinSplashSource {
  return async (builtin) => {
    const file = splashArchiveFile(builtin)
    return home && file ? readOrNull(path.join(home, 'static', 'splash-screens', file)) : null
  }
}

/** The shells as the editor would serve them: from its build output, else from static/. */
export function diskShellSource(home: string | null): ShellSource {
  return async (platform) => {
    if (!home) return null
    const rel = SHELL_PATHS[platform].slice(1)
    return (await readOrNull(path.join(home, 'build', 'editor-dist', rel))) ?? readOrNull(path.join(home, 'static', rel))
  }
}
