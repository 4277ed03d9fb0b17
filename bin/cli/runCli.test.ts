import { beforeAll, afterEach, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import JSZip from 'jszip'
import { fakeServices, readProbe } from '../../editor/src/build/testing/buildTestKit'
import { fixtureProject } from '../../editor/src/build/testing/fixtureProject'
import { archiveFileName } from '../../editor/src/build/buildNames'
import { parseArgs } from './cliArgs'
import { writeFixture } from './fixtureOnDisk'
import { runCli, type CliIo } from './runCli'

// runCli loads each command's code on demand; loading it here keeps that first load out of the
// first test's time.
beforeAll(() => import('./runBuild'), 120_000)

let dirs: string[] = []
afterEach(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
  dirs = []
})

function io(cwd: string) {
  const out: string[] = []
  const err: string[] = []
  const value: CliIo = { out: (l) => out.push(l), err: (l) => err.push(l), cwd }
  return { io: value, out, err }
}

const { services } = fakeServices()
const pieces = {
  compiler: services.compiler,
  stylesToCss: services.stylesToCss,
  normaliseCharacter: services.normaliseCharacter,
  fillTemplate: services.fillTemplate,
  loadTemplate: services.loadTemplate,
}

describe('zarvok build (in process)', () => {
  test('builds a project folder into <name>_build.zip in the working folder, printing the log', async () => {
    const dir = writeFixture(fixtureProject())
    dirs.push(dir)
    const console = io(dir)
    expect(await runCli(['build', '.', '--dev'], pieces, console.io)).toBe(0)
    const zipPath = path.join(dir, 'Test Game_build.zip')
    const zip = await JSZip.loadAsync(fs.readFileSync(zipPath))
    expect(zip.file('assets/scenes/intro_scene.js')).not.toBeNull()
    expect(zip.file('assets/audio/voice/line_1.mp3')).not.toBeNull()
    expect(console.out).toContain(`Wrote ${zipPath}`)
    // Section headers print their rules once.
    expect(console.out.some((l) => /^\[\d\d:\d\d:\d\d\] ── Initialising build ──$/.test(l))).toBe(true)
    expect(console.out.filter((l) => l.includes('── ──'))).toEqual([])
    expect(console.out.some((l) => / ✓ Build complete - \d+\.\d KB$/.test(l))).toBe(true)
    expect(console.out.some((l) => l.endsWith('Mode: dev'))).toBe(true)
  })

  test('--out, --start-scene and the built-in splash archive read from disk', async () => {
    const dir = writeFixture(fixtureProject({ 'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 3 }] }))
    dirs.push(dir)
    const out = path.join(dir, 'out', 'game.zip')
    const console = io(process.cwd())
    expect(await runCli(['build', dir, '--out', out, '--start-scene=Other', '--target', 'html-basic'], pieces, console.io)).toBe(0)
    const zip = await JSZip.loadAsync(fs.readFileSync(out))
    expect(zip.file('assets/scenes/zarvok_splash.js')).not.toBeNull()
    expect(zip.file('assets/zarvok_splash/zarvok_mark.svg')).not.toBeNull()
    const manager = readProbe(await zip.file('managers/sceneManager.js')!.async('string'))
    expect(manager.FIRST_SCENE).toBe('"other"')
    expect(JSON.parse(manager.SPLASH_SCENES_STACK)).toEqual(['zarvok_splash'])
  })

  test('a failing build prints its error and exits 1 without writing an archive', async () => {
    const dir = writeFixture(fixtureProject({ 'build.startScene': '' }))
    dirs.push(dir)
    const console = io(dir)
    expect(await runCli(['build', '.'], pieces, console.io)).toBe(1)
    expect(console.err.some((l) => l.endsWith('✗ Build failed: No start scene configured - set one in Project Settings (Build tab) and save before building.'))).toBe(true)
    expect(fs.readdirSync(dir).filter((f) => f.endsWith('.zip'))).toEqual([])
  })

  const notAProject = () => {
    const dir = writeFixture({ 'notes.txt': 'not a game' })
    dirs.push(dir)
    return dir
  }
  test.each([
    ['no command at all', () => [], 2, /^zarvok: No command given$/, true],
    ['build without a folder', () => ['build'], 2, /^zarvok: No project folder given$/, true],
    ['a folder that does not exist', () => ['build', path.join(process.cwd(), 'no-such-project-folder')], 2, /is not a folder$/, false],
    ['a folder without project.json', () => ['build', notAProject()], 2, /^zarvok: ".*" is not a Zarvok project \(no project\.json\)$/, false],
    ['an unknown command', () => ['publish', 'x'], 2, /^zarvok: Unknown command "publish"$/, true],
    ['--help', () => ['--help'], 0, null, false],
  ] as const)('%s exits %i', async (_name, argv, status, message, usage) => {
    const console = io(process.cwd())
    expect(await runCli([...argv()], pieces, console.io)).toBe(status)
    if (message) {
      expect(console.err[0]).toMatch(message)
      // Usage mistakes also show how the command line is used, on the error stream.
      expect(console.err.some((l) => l.startsWith('Usage: zarvok build'))).toBe(usage)
    } else expect(console.out[0]).toMatch(/^Usage: zarvok build/)
  })

  test('a project without file-metas.json is built from an index rebuilt in memory, with a warning', async () => {
    const files = fixtureProject()
    delete files['file-metas.json']
    const dir = writeFixture(files)
    dirs.push(dir)
    const console = io(dir)
    expect(await runCli(['build', '.', '--dev'], pieces, console.io)).toBe(0)
    expect(console.err.some((l) => l.includes('file-metas.json is missing'))).toBe(true)
    const zip = await JSZip.loadAsync(fs.readFileSync(path.join(dir, 'Test Game_build.zip')))
    expect(zip.file('assets/audio/voice/line_1.mp3')).not.toBeNull()
    // The project itself is left as it was.
    expect(fs.existsSync(path.join(dir, 'file-metas.json'))).toBe(false)
  })
})

describe('command line grammar', () => {
  test.each([
    [['build', 'p'], { command: 'build', folder: 'p', target: 'html-basic', dev: false, force: false }],
    [
      ['build', '--dev', 'p', '--target=standalone-mac', '--out', 'x.zip', '--start-scene', 'Main Menu'],
      { command: 'build', folder: 'p', target: 'standalone-mac', dev: true, out: 'x.zip', startScene: 'Main Menu', force: false },
    ],
    [['build', 'p', '--out'], { command: 'error', message: '--out needs a value' }],
    [['build', 'p', '--fast'], { command: 'error', message: 'Unknown option "--fast"' }],
    [['build', 'p', 'q'], { command: 'error', message: 'Unexpected argument "q"' }],
    [['build'], { command: 'error', message: 'No project folder given' }],
    [['build', 'p', '--force'], { command: 'build', folder: 'p', target: 'html-basic', dev: false, force: true }],
    [['check', 'p'], { command: 'check', folder: 'p', format: 'text' }],
    [['check', '--format', 'json', 'p'], { command: 'check', folder: 'p', format: 'json' }],
    [['check', 'p', '--format=xml'], { command: 'error', message: '--format needs "text" or "json"' }],
    [['check'], { command: 'error', message: 'No project folder given' }],
  ])('%j', (argv, parsed) => expect(parseArgs(argv)).toEqual(parsed))

  test.each([
    ['My Game', 'My Game_build.zip'],
    ['a/b\\c', 'a_b_c_build.zip'],
    ['..', 'project_build.zip'],
    ['', 'project_build.zip'],
  ])('archive name for %j', (name, file) => expect(archiveFileName(name)).toBe(file))
})
