// Turns a project folder into a game served by the test harness: every scene compiled with the
// scene compiler, every asset flagged for the build copied under its game path, with its manifest
// entry, the character registry and the story variables. Scaffolding until the build pipeline
// writes games.

import fs from 'node:fs'
import path from 'node:path'
import { sceneBuilder } from '@/scenes/compiler/sceneBuilder'
import { sceneRuntimeName } from '@/scenes/compiler/names'
import { fileKindOf } from '@/project/fileKinds'
import { characterForRegistry } from '@/narrative/characters/characterRegistry'
import { serveGame, type RunningGame } from './gameHarness'

const normalise = (p: string) => p.split('/').map((s) => s.toLowerCase().replace(/ /g, '_')).join('/')
const readJson = (dir: string, rel: string) => JSON.parse(fs.readFileSync(path.join(dir, rel), 'utf8'))

export async function serveTemplateGame(projectDir: string): Promise<RunningGame> {
  const settings = readJson(projectDir, 'project.json')
  const styles = readJson(projectDir, 'styles.json')
  const variables = fs.existsSync(path.join(projectDir, 'variables.json')) ? readJson(projectDir, 'variables.json') : {}
  const metas = Object.values<any>(readJson(projectDir, 'file-metas.json').assets).filter((m) => m.copyToBuild)

  const scenes: Record<string, string> = {}
  const files: Record<string, Uint8Array> = {}
  const manifest: unknown[] = []
  const characters: Record<string, unknown> = {}
  for (const meta of metas) {
    const bytes = fs.readFileSync(path.join(projectDir, meta.path))
    const fileName = meta.path.split('/').pop() as string
    const kind = fileKindOf(fileName)
    const relative = normalise(meta.path.replace(/^assets\//, ''))
    if (kind === 'scene') {
      const name = sceneRuntimeName(fileName.replace(/\.zvsc$/i, '').trim().toLowerCase().replace(/ /g, '_'))
      const result = sceneBuilder(JSON.parse(bytes.toString('utf8')), { sceneName: name, styles })
      if (result.warnings.length) throw new Error(`${meta.path}: ${result.warnings.join('; ')}`)
      scenes[name] = result.script
      continue
    }
    if (kind === 'character') {
      const character = characterForRegistry(JSON.parse(bytes.toString('utf8')))
      characters[character.key] = character
      continue
    }
    files[`assets/${relative}`] = new Uint8Array(bytes)
    const name = relative.split('/').pop() as string
    const segments = relative.split('/')
    manifest.push({
      name,
      key: name.replace(/\.[^.]*$/, ''),
      path: `assets/${relative}`,
      kind,
      ...(kind === 'audio' ? { type: segments.length > 2 ? segments[1] : 'sfx' } : {}),
    })
  }
  const scenePathName = (p: string) => normalise(p.split('/').pop() as string).replace(/\.zvsc$/, '')
  const splashScenes = ((settings['build.splashScreens'] ?? []) as { path?: string }[])
    .filter((s) => s.path)
    .map((s) => scenePathName(s.path as string))
  return serveGame({
    narrative: settings['modules.narrative'] !== false,
    projectName: settings.name,
    scenes,
    startScene: normalise(String(settings['build.startScene'])),
    splashScenes,
    manifest,
    variables,
    characters,
    files,
    width: settings['display.width'],
    height: settings['display.height'],
    background: settings['display.backgroundColor'],
  })
}
