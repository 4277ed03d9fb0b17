import { describe, expect, test } from 'vitest'
import { fakeServices, runBuild } from './testing/buildTestKit'
import { fixtureProject } from './testing/fixtureProject'
import { loadTemplate } from './templateSource'
import { terserMinifier } from './minifier'
import { buildPieces } from './buildPieces'
import fs from 'node:fs'

describe('a build with the real pieces: runtime templates, scene compiler, style CSS, character records', () => {
  test.each([
    ['dev, 3D and Spine', { 'build.buildType': 'dev', 'modules.3d': true, 'modules.spine': true }],
    ['prod, minified by Terser', {}],
  ])('%s: every token is filled (and, minified, every script parses)', async (_label, settings) => {
    const splash = new Uint8Array(fs.readFileSync('static/splash-screens/zarvok.zip'))
    const { services, calls } = fakeServices({
      loadTemplate,
      minify: terserMinifier,
      ...buildPieces,
      builtinSplash: async () => splash,
    })
    const run = await runBuild(
      services,
      fixtureProject({ 'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 3 }], ...settings }),
    )
    const complaints = run.lines.filter((l) => /^(warn|error)/.test(l))
    expect(complaints).toEqual([])
    expect(run.result.ok).toBe(true)
    expect(calls.consoleWarnings).toEqual([])
    expect(run.lines.filter((l) => l.includes('could not be minified'))).toEqual([])
    for (const file of Object.values(run.zip!.files)) {
      if (file.dir || !/\.(html|css|js)$/.test(file.name)) continue
      const text = await file.async('string')
      expect(text, file.name).not.toMatch(/@@[A-Z0-9_]+@@/)
    }
    const page = await run.zip!.file('index.html')!.async('string')
    expect(page).toContain('Test Game')
    expect(page).toContain('<script src="assets/scenes/intro_scene.js"></script>')
    const intro = await run.zip!.file('assets/scenes/intro_scene.js')!.async('string')
    expect(intro).toContain('intro_scene')
    expect(intro).toContain('shared')
    expect(run.zip!.file('assets/scenes/zarvok_splash.js')).not.toBeNull()
    expect(await run.zip!.file('style.css')!.async('string')).toMatch(/#app\s*\{[^}]*color:\s*#fff/)
    expect(await run.zip!.file('store.js')!.async('string')).toContain('assets/characters/hero_idle.png')
    if ('modules.3d' in settings) {
      expect(page).toContain('"three":"./vendor/three/three.module.js"')
      expect(await run.zip!.file('managers/zv3dScene.js')!.async('string')).toContain('export function buildNode')
      expect(run.lines).toContain('info: 3D module enabled - bundled zv3dPlayer.js + three.js')
      expect(run.lines).toContain('info: Spine module enabled - bundled spinePlayerLoader.js + spine-player')
    }
  }, 60_000) // minifying the whole runtime takes seconds on a busy machine
})
