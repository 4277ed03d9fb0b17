// Games for the end-to-end tests, made the way an author makes them: a project folder (scene files as
// the scene editor saves them, project.json, the asset index) built by the real command line
// (`bin/zarvok build`, the editor's own build pipeline), unpacked and served as a host would serve it.

import { execFile } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { promisify } from 'node:util'
import JSZip from 'jszip'
import { fileMetas, json, projectSettings, writeProjectFolder, type ProjectFiles } from '../../../project-templates/source/projectKit'
import { writeSceneDocument } from '../../../editor/src/scenes/sceneDocument'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'
import { repoRoot } from './browser'
import { serveFolder } from './staticServer'

export interface RunningGame {
  url: string
  /** The unpacked game folder being served. */
  dir: string
  close(): Promise<void>
}

export interface BuiltGame extends RunningGame {
  /** The build log the command line printed. */
  log: string
}

export interface BuildRequest {
  /** A dev build: no minification, splash screens left out. */
  dev?: boolean
  /**
   * Files put into the unpacked game after the build, by path inside the game: what no build writes,
   * for tests of how the runtime copes with a foreign or broken file.
   */
  foreignFiles?: Record<string, string>
}

/** Runs `bin/zarvok build` on a project folder; warnings and errors in the build log fail it. */
export async function buildArchive(projectDir: string, archive: string, dev = false): Promise<string> {
  const args = ['build', projectDir, '--out', archive, ...(dev ? ['--dev'] : [])]
  const { stdout, stderr } = await promisify(execFile)(path.join(repoRoot, 'bin/zarvok'), args, { cwd: repoRoot })
  // Build log lines read "[hh:mm:ss] <mark> <message>"; warnings and errors go to standard error,
  // beside anything the launcher says while it bundles the command line.
  const problems = stderr.split('\n').filter((line) => /^\[\d\d:\d\d:\d\d\] [!✗] /.test(line))
  if (problems.length) throw new Error(`the build of ${projectDir} reported problems:\n${problems.join('\n')}`)
  return stdout
}

/** A build of the project folder, unpacked and served. */
export async function buildProjectGame(projectDir: string, request: BuildRequest = {}): Promise<BuiltGame> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-built-game-'))
  const archive = path.join(dir, 'game.zip')
  let log: string
  try {
    log = await buildArchive(projectDir, archive, request.dev)
  } catch (e) {
    fs.rmSync(dir, { recursive: true, force: true })
    throw e
  }
  const gameDir = path.join(dir, 'game')
  const zip = await JSZip.loadAsync(fs.readFileSync(archive))
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue
    writeFile(gameDir, entry.name, await entry.async('uint8array'))
  }
  for (const [rel, text] of Object.entries(request.foreignFiles ?? {})) writeFile(gameDir, rel, text)
  const server = await serveFolder(gameDir)
  return {
    url: server.url,
    dir: gameDir,
    log,
    close: async () => {
      await server.close()
      fs.rmSync(dir, { recursive: true, force: true })
    },
  }
}

function writeFile(root: string, rel: string, data: string | Uint8Array) {
  const file = path.join(root, ...rel.split('/'))
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, data)
}

export interface GameProject {
  name?: string
  /** Scene files by scene name, written to assets/scenes/<name>.zvsc. */
  scenes: Record<string, string>
  startScene: string
  /** Scenes shown before the start scene, each moving on by itself after `autoAdvanceSeconds` if given. */
  splashScreens?: { scene: string; autoAdvanceSeconds?: number }[]
  /** The narrative module (doravizo.js); off unless asked for. */
  narrative?: boolean
  variables?: Record<string, unknown>
  /** Further project files by path ("assets/images/key.svg"); those below assets/ go into the asset index. */
  files?: Record<string, string | Uint8Array>
  width?: number
  height?: number
  background?: string
}

/** The project's files, as the editor would hold them on disk. Built unminified, so script lines stay where they were written. */
export function gameProjectFiles(project: GameProject): ProjectFiles {
  const files: ProjectFiles = new Map()
  for (const [name, text] of Object.entries(project.scenes)) files.set(`assets/scenes/${name}.zvsc`, text)
  for (const [rel, data] of Object.entries(project.files ?? {})) files.set(rel, data)
  const settings = projectSettings(project.name ?? 'Test Game', {
    'display.width': project.width ?? 1280,
    'display.height': project.height ?? 720,
    'display.backgroundColor': project.background ?? '#000000',
    'build.startScene': project.startScene,
    'build.splashScreens': (project.splashScreens ?? []).map((s) => ({
      path: `assets/scenes/${s.scene}.zvsc`,
      ...(s.autoAdvanceSeconds ? { autoAdvanceSeconds: s.autoAdvanceSeconds } : {}),
    })),
    'build.minify': false,
    'modules.narrative': project.narrative === true,
  })
  files.set('project.json', json(settings))
  files.set('variables.json', json(project.variables ?? {}))
  files.set('styles.json', json([]))
  files.set('file-metas.json', json(fileMetas(`e2e:${project.name ?? 'Test Game'}`, files)))
  return files
}

/** A scene file's text for a scene tree put together in a test, as the scene editor saves it. */
export function sceneFileText(scene: { root: SceneNode }, name = 'Scene'): string {
  return writeSceneDocument({ version: 1, name, description: '', refImage: { path: '' }, root: scene.root })
}

/** Writes the project into a fresh temporary folder and returns the folder. */
export function writeGameProject(project: GameProject): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-e2e-project-'))
  writeProjectFolder(dir, gameProjectFiles(project))
  return dir
}

/** The project, built by the real build and served. */
export async function buildGame(project: GameProject, request: BuildRequest = {}): Promise<BuiltGame> {
  const projectDir = writeGameProject(project)
  try {
    return await buildProjectGame(projectDir, request)
  } finally {
    fs.rmSync(projectDir, { recursive: true, force: true })
  }
}
