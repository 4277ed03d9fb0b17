// Builds a project folder into a game with the real command line (`bin/zarvok build`, the editor's
// own build pipeline), unpacks the archive and serves it, as an author would host the game.

import { execFile } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { promisify } from 'node:util'
import JSZip from 'jszip'
import { repoRoot } from './browser'
import type { RunningGame } from './gameHarness'
import { serveFolder } from './staticServer'

export interface BuiltGame extends RunningGame {
  /** The build log the command line printed. */
  log: string
}

/**
 * A build of the project, served. Warnings and errors in the build log fail it: the templates must
 * build cleanly. `dev` builds leave the splash screens out.
 */
export async function buildTemplateGame(projectDir: string, options: { dev?: boolean } = {}): Promise<BuiltGame> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-template-game-'))
  const archive = path.join(dir, 'game.zip')
  const args = ['build', projectDir, '--out', archive, ...(options.dev ? ['--dev'] : [])]
  const { stdout, stderr } = await promisify(execFile)(path.join(repoRoot, 'bin/zarvok'), args, { cwd: repoRoot })
  // Build log lines read "[hh:mm:ss] <mark> <message>"; warnings and errors go to standard error,
  // beside anything the launcher says while it bundles the command line.
  const problems = stderr.split('\n').filter((line) => /^\[\d\d:\d\d:\d\d\] [!✗] /.test(line))
  if (problems.length) throw new Error(`the build of ${projectDir} reported problems:\n${problems.join('\n')}`)

  const gameDir = path.join(dir, 'game')
  const zip = await JSZip.loadAsync(fs.readFileSync(archive))
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue
    const file = path.join(gameDir, ...entry.name.split('/'))
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, await entry.async('uint8array'))
  }
  const server = await serveFolder(gameDir)
  return {
    url: server.url,
    dir: gameDir,
    log: stdout,
    close: async () => {
      await server.close()
      fs.rmSync(dir, { recursive: true, force: true })
    },
  }
}
