import { describe, expect, test } from 'vitest'
import JSZip from 'jszip'
import {
  fakeServices,
  fileNames,
  memoryProject,
  metasFor,
  readProbe,
  runBuild,
  sceneFile,
  textOf,
  type FileTree,
} from './testing/buildTestKit'
import { fixtureProject } from './testing/fixtureProject'

const RUNTIME_ALWAYS = [
  'index.html',
  'main.js',
  'managers/application.js',
  'managers/audioManager.js',
  'managers/dragDropManager.js',
  'managers/inputManager.js',
  'managers/particleEngine.js',
  'managers/saveManager.js',
  'managers/sceneManager.js',
  'meta.json',
  'sceneBase.js',
  'store.js',
  'style.css',
]

describe('an html-basic build of the fixture project', () => {
  test('writes the runtime, compiled scenes under their scene names and the copied assets, never the sources', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }))
    expect(run.result.ok).toBe(true)
    expect(fileNames(run.zip)).toEqual(
      [
        ...RUNTIME_ALWAYS,
        'doravizo.js',
        'assets/scenes/intro_scene.js',
        'assets/scenes/other.js',
        'assets/audio/voice/line_1.mp3',
        'assets/click.wav',
        'assets/fonts/nova_mono/nova_mono-700italic.woff2',
        'assets/chapters/first_chapter.zvcp',
        'assets/images/back_ground.png',
      ].sort(),
    )
    expect(await run.zip!.file('assets/images/back_ground.png')!.async('uint8array')).toEqual(new Uint8Array([7, 8, 9]))
    if (!run.result.ok) return
    expect(run.result.zipBlob.type).toBe('application/zip')
  })

  test('logs every step in order and reports rising progress', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }))
    const steps = run.log.filter((e) => e.level === 'step').map((e) => e.message)
    expect(steps).toEqual([
      '── Initialising build ──',
      '── Reading project data ──',
      '── Collecting assets ──',
      '── Copying assets ──',
      '── Processing templates ──',
      '── Compressing ──',
    ])
    expect(run.lines).toEqual(
      expect.arrayContaining([
        'info: Target:  html-basic',
        'info: file-metas.json  ✓',
        'info: project.json  ✓',
        'info: Mode: dev',
        'info: styles.json   - 1 style(s)',
        'info: 9 file(s) flagged for build',
        'info: scene - scenes/intro_scene.zvsc',
        'info: audio - audio/voice/line_1.mp3',
        'info: intro_scene.zvsc → assets/scenes/intro_scene.js',
        'info: hero.zvch → characterManager["hero"]',
        'info:   + assets/click.wav',
        'info: index.html template → index.html',
        'info: dragDropManager.js template → managers/dragDropManager.js',
        'info: 3D module disabled - skipping zv3dPlayer.js/three.js',
        'info: Spine module disabled - skipping spinePlayerLoader.js/spine-player',
        'info: meta.json ✓',
      ]),
    )
    const last = run.log[run.log.length - 1]
    expect(last.level).toBe('success')
    expect(last.message).toMatch(/^Build complete - \d+\.\d KB$/)
    expect(run.progress.slice(0, 6)).toEqual([5, 25, 40, 50, 65, 80])
    expect(run.progress[run.progress.length - 1]).toBe(100)
    expect([...run.progress].sort((a, b) => a - b)).toEqual(run.progress)
    expect(run.progress.every((p) => p <= 99 || p === 100)).toBe(true)
    expect(run.log.every((e) => typeof e.time === 'number' && e.time > 1.6e12)).toBe(true)
  })

  test('writes the asset manifest in collection order with the audio bus rule', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.minify': false }))
    const manifest = JSON.parse(readProbe(await textOf(run.zip, 'store.js')).ASSET_MANIFEST)
    expect(manifest.map((e: { key: string }) => e.key)).toEqual([
      'intro_scene', 'other', 'shared_script', 'hero', 'line_1', 'click', 'nova_mono-700italic', 'first_chapter', 'back_ground',
    ])
    expect(manifest[4]).toEqual({ name: 'line_1.mp3', key: 'line_1', path: 'assets/audio/voice/line_1.mp3', kind: 'audio', type: 'voice' })
    expect(manifest[5]).toEqual({ name: 'click.wav', key: 'click', path: 'assets/click.wav', kind: 'audio', type: 'sfx' })
    expect(manifest[0]).toEqual({ name: 'intro_scene.zvsc', key: 'intro_scene', path: 'assets/scenes/intro_scene.zvsc', kind: 'scene' })
    expect(manifest[8].kind).toBe('image')
  })

  test('gives style.css one font-face rule per font file', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.minify': false }))
    expect(readProbe(await textOf(run.zip, 'style.css')).FONTS).toBe(
      [
        '@font-face {',
        '\tfont-family: "Nova Mono-700italic";',
        '\tsrc: url("assets/fonts/nova_mono/nova_mono-700italic.woff2") format("woff2");',
        '\tfont-weight: 700;',
        '\tfont-style: italic;',
        '}',
      ].join('\n'),
    )
  })

  test('loads and registers only the boot scenes in the page', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }))
    const page = readProbe(await textOf(run.zip, 'index.html'))
    expect(page.SCENE_LIST).toBe('<script src="assets/scenes/intro_scene.js"></script>')
    const main = readProbe(await textOf(run.zip, 'main.js'))
    expect(main.SCENE_REGISTRY).toBe('SceneManager.Register("intro_scene", scenes["intro_scene"]);')
    const manager = readProbe(await textOf(run.zip, 'managers/sceneManager.js'))
    expect(manager.FIRST_SCENE).toBe('"intro_scene"')
    expect(manager.SPLASH_SCENES_STACK).toBe('[]')
    expect(manager.SPLASH_AUTO_ADVANCE).toBe('{}')
  })

  test('hands the shared script to the compiler in place of the inline one, and characters to the registry', async () => {
    const { services, calls } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }))
    expect(calls.compiled.map((c) => c.sceneName)).toEqual(['intro_scene', 'other'])
    expect(calls.compiled[0].root.props?.script).toBe('onStart() { log("shared") },')
    expect(calls.compiled[1].root.props?.script).toBe('onStart() {}')
    const store = readProbe(await textOf(run.zip, 'store.js'))
    expect(JSON.parse(store.CHARACTER_REGISTRY)).toEqual({
      hero: { key: 'hero', name: 'Hero', image: 'assets/characters/hero_idle.png' },
    })
    expect(store.DEFAULT_VARIABLES).toBe('{\n  "gold": 5\n}')
  })
})

describe('token sets', () => {
  test('each template receives exactly its set; a token outside it becomes empty with a console warning', async () => {
    const { services, calls } = fakeServices()
    const run = await runBuild(
      services,
      fixtureProject({ 'build.buildType': 'dev', 'display.width': 1920, 'display.height': 1080, 'project.version': '2.1.0' }),
    )
    const project = ['PROJECT_NAME', 'DISPLAY_WIDTH', 'DISPLAY_HEIGHT', 'BACKGROUND_COLOUR', 'ASSET_MANIFEST', 'APP_VERSION', 'ZARVOK_VERSION', 'DORAVIZO_SCRIPT_TAG']
    const boot = ['SPLASH_SCENES_STACK', 'FIRST_SCENE', 'SPLASH_AUTO_ADVANCE', 'SCENE_LIST', 'SCENE_REGISTRY']
    const expected: [string, string, string[]][] = [
      ['index.html', 'index.html', [...project, ...boot]],
      ['main.js', 'main.js', [...project, ...boot]],
      ['managers/sceneManager.js', 'sceneManager.js', [...project, ...boot]],
      ['style.css', 'style.css', [...project, 'FONTS', 'CUSTOM_STYLES']],
      ['store.js', 'store.js', [...project, 'DEFAULT_VARIABLES', 'CHARACTER_REGISTRY']],
      ['doravizo.js', 'doravizo.js', project],
      ['managers/saveManager.js', 'saveManager.js', project],
      ['sceneBase.js', 'sceneBase.js', []],
      ['managers/audioManager.js', 'audioManager.js', []],
    ]
    for (const [output, template, filled] of expected) {
      const values = readProbe(await textOf(run.zip, output))
      // a token outside the set is filled as nothing: empty text, or null where JSON is expected
      const nonEmpty = Object.keys(values).filter((k) => values[k] !== '' && values[k] !== 'null')
      expect(nonEmpty.sort(), output).toEqual(filled.sort())
      const unresolvedHere = calls.consoleWarnings.filter((w) => w.endsWith(` in "${template}"`))
      expect(unresolvedHere.length, output).toBeGreaterThan(0)
    }
    expect(calls.consoleWarnings).toContain('[BuildManager] Unresolved token @@FONTS@@ in "index.html"')
    const page = readProbe(await textOf(run.zip, 'index.html'))
    expect(page).toMatchObject({
      PROJECT_NAME: 'Test Game',
      DISPLAY_WIDTH: '1920',
      DISPLAY_HEIGHT: '1080',
      BACKGROUND_COLOUR: '#000000',
      APP_VERSION: '2.1.0',
      ZARVOK_VERSION: 'unknown',
      DORAVIZO_SCRIPT_TAG: '<script src="doravizo.js"></script>',
      IMPORT_MAP: '',
    })
  })

  test('project values are escaped for where they land, and a value that cannot be made safe stops the build', async () => {
    const { services } = fakeServices()
    const hostile = fixtureProject({ 'build.buildType': 'dev', name: '</title><script>alert(1)</script>', 'project.version': '1"; alert(2); "' })
    const run = await runBuild(services, hostile)
    const page = readProbe(await textOf(run.zip, 'index.html'))
    expect(page.PROJECT_NAME).toBe('&#60;/title&#62;&#60;script&#62;alert(1)&#60;/script&#62;')
    expect(readProbe(await textOf(run.zip, 'main.js')).APP_VERSION).toBe('1\\"; alert(2); \\"')
    const css = await runBuild(services, fixtureProject({ 'build.buildType': 'dev', 'display.backgroundColor': 'red} body {display:none' }))
    expect(css.result.ok).toBe(false)
    expect(css.lines.at(-1)).toMatch(/^error: Build failed: Token @@BACKGROUND_COLOUR@@ must hold a single CSS value/)
  })

  test('project token defaults', async () => {
    const { services } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    files['project.json'] = { 'build.startScene': 'Intro Scene' }
    const page = readProbe(await textOf((await runBuild(services, files)).zip, 'index.html'))
    expect(page).toMatchObject({
      PROJECT_NAME: 'My Project',
      DISPLAY_WIDTH: '1024',
      DISPLAY_HEIGHT: '768',
      APP_VERSION: '0.0.0',
      ZARVOK_VERSION: 'unknown',
    })
  })
})

describe('module gates', () => {
  const three = [
    'managers/zv3dPlayer.js',
    'managers/zv3dScene.js',
    'managers/zv3dDefaults.js',
    'vendor/three/three.module.js',
    'vendor/three/examples/jsm/loaders/GLTFLoader.js',
    'vendor/three/examples/jsm/utils/BufferGeometryUtils.js',
    'vendor/three/examples/jsm/utils/SkeletonUtils.js',
  ]
  const spine = ['managers/spinePlayerLoader.js', 'managers/spineAtlas.js', 'vendor/spine/spine-player.js']
  const cases: { modules: Record<string, boolean>; extra: string[]; importMap: Record<string, string> | null }[] = [
    { modules: { 'modules.narrative': false }, extra: [], importMap: null },
    { modules: {}, extra: ['doravizo.js'], importMap: null },
    {
      modules: { 'modules.3d': true },
      extra: ['doravizo.js', ...three],
      importMap: { three: './vendor/three/three.module.js', 'three/addons/': './vendor/three/examples/jsm/' },
    },
    {
      modules: { 'modules.spine': true, 'modules.narrative': false },
      extra: spine,
      importMap: { '@esotericsoftware/spine-player': './vendor/spine/spine-player.js' },
    },
    {
      modules: { 'modules.3d': true, 'modules.spine': true },
      extra: ['doravizo.js', ...three, ...spine],
      importMap: {
        three: './vendor/three/three.module.js',
        'three/addons/': './vendor/three/examples/jsm/',
        '@esotericsoftware/spine-player': './vendor/spine/spine-player.js',
      },
    },
  ]
  test.each(cases)('$modules', async ({ modules, extra, importMap }) => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev', ...modules }))
    const runtime = fileNames(run.zip).filter((n) => !n.startsWith('assets/'))
    expect(runtime).toEqual([...RUNTIME_ALWAYS, ...extra].sort())
    const page = readProbe(await textOf(run.zip, 'index.html'))
    if (importMap === null) expect(page.IMPORT_MAP).toBe('')
    else {
      expect(page.IMPORT_MAP).toBe(`<script type="importmap">\n{"imports": ${JSON.stringify(importMap)}}\n</script>`)
    }
    expect(page.ZV3D_PLAYER_SCRIPT_TAG).toBe(
      modules['modules.3d'] ? '<script type="module" src="managers/zv3dPlayer.js"></script>' : '',
    )
    expect(page.SPINE_PLAYER_SCRIPT_TAG).toBe(
      modules['modules.spine'] ? '<script type="module" src="managers/spinePlayerLoader.js"></script>' : '',
    )
    if (modules['modules.3d']) expect(run.lines).toContain('info: 3D module enabled - bundled zv3dPlayer.js + three.js')
    if (modules['modules.spine'])
      expect(run.lines).toContain('info: Spine module enabled - bundled spinePlayerLoader.js + spine-player')
    if (modules['modules.narrative'] === false)
      expect(run.lines).toContain('info: Narrative module disabled - skipping doravizo.js')
  })

  test.each([
    ['inputManager.js', {}, 'Runtime file "inputManager.js" not found - managers/inputManager.js cannot be written into the game'],
    ['zv3dScene.js', { 'modules.3d': true }, 'Runtime file "zv3dScene.js" not found - managers/zv3dScene.js cannot be written into the game'],
    ['SkeletonUtils.js', { 'modules.3d': true }, 'Library file "SkeletonUtils.js" not found - vendor/three/examples/jsm/utils/SkeletonUtils.js cannot be written into the game'],
    ['spine-player.mjs', { 'modules.spine': true }, 'Library file "spine-player.mjs" not found - vendor/spine/spine-player.js cannot be written into the game'],
  ])('a missing %s fails the build, naming the file, and no module is said to be bundled', async (missing, modules, message) => {
    const { services } = fakeServices({
      loadTemplate: async (name) => (name === missing ? null : `/* ${name} */`),
    })
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev', ...modules }))
    expect(run.result).toEqual({ ok: false, error: message })
    expect(run.lines.at(-1)).toBe(`error: Build failed: ${message}`)
    expect(run.lines.filter((l) => /bundled|Build complete/.test(l))).toEqual([])
  })

  test('a module is said to be bundled right after its last file, once', async () => {
    const { services } = fakeServices()
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev', 'modules.3d': true, 'modules.spine': true }))
    const at = (line: string) => run.lines.indexOf(line)
    expect(run.lines.filter((l) => l.includes('bundled'))).toHaveLength(2)
    expect(at('info: 3D module enabled - bundled zv3dPlayer.js + three.js')).toBe(
      at('info: SkeletonUtils.js template → vendor/three/examples/jsm/utils/SkeletonUtils.js') + 1,
    )
    expect(at('info: Spine module enabled - bundled spinePlayerLoader.js + spine-player')).toBe(
      at('info: spine-player.mjs template → vendor/spine/spine-player.js') + 1,
    )
  })

  test('library files are written unchanged, never filled', async () => {
    const library = 'export const x = "@@PROJECT_NAME@@";'
    const { services } = fakeServices({
      loadTemplate: async (name) => (name === 'three.module.js' ? library : `/* ${name} */`),
    })
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev', 'modules.3d': true }))
    expect(await textOf(run.zip, 'vendor/three/three.module.js')).toBe(library)
  })

  test('3D and Spine nodes without their module, and values the compiler left out, are warned about', async () => {
    const { services, calls } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    files['assets/scenes/Other.zvsc'] = sceneFile({
      props: { warnWith: 'css entry "}" left out' },
      children: [
        { id: 's3-1', type: 'scene3d', props: {}, children: [] },
        { id: 'sp-1', type: 'spine', props: {}, children: [] },
        { id: 'sp-2', type: 'spine', props: {}, children: [] },
      ],
    })
    const run = await runBuild(services, files)
    expect(run.lines).toContain(
      'warn: other.zvsc - references 1 3D sub-scene(s) but the 3D module is disabled; they will not render in this build.',
    )
    expect(run.lines).toContain(
      'warn: other.zvsc - references 2 Spine character(s) but the Spine module is disabled; they will not render in this build.',
    )
    expect(calls.compiled[1]).toMatchObject({ enable3d: false, enableSpine: false })
    expect(run.lines).toContain('warn: other.zvsc - css entry "}" left out')
  })
})

describe('production builds', () => {
  test('minify scripts (modules in module mode) and compact the style sheet; dev and preview do neither', async () => {
    const seen: { head: string; module: boolean }[] = []
    const { services } = fakeServices({
      minify: async (code, { module }) => {
        seen.push({ head: code.slice(0, 40), module })
        return `/*min*/${code.length}`
      },
      loadTemplate: async (name) => (name === 'style.css' ? '#game {\n  width: @@DISPLAY_WIDTH@@px; /* stage */\n}\n' : `/* ${name} */ var a = 1;`),
    })
    const prod = await runBuild(services, fixtureProject())
    expect(prod.lines).toContain('info: Mode: prod (minify)')
    expect(await textOf(prod.zip, 'managers/audioManager.js')).toMatch(/^\/\*min\*\//)
    expect(await textOf(prod.zip, 'assets/scenes/intro_scene.js')).toMatch(/^\/\*min\*\//)
    expect(await textOf(prod.zip, 'style.css')).toBe('#game{width:1024px;}')
    expect(await textOf(prod.zip, 'index.html')).toBe('/* index.html */ var a = 1;')
    expect(seen.find((s) => s.head.includes('particleEngine'))?.module).toBe(true)
    expect(seen.find((s) => s.head.includes('audioManager'))?.module).toBe(false)

    seen.length = 0
    const noMinify = await runBuild(services, fixtureProject({ 'build.minify': false }))
    expect(noMinify.lines).toContain('info: Mode: prod')
    const preview = await runBuild(services, fixtureProject(), { previewMode: true })
    expect(preview.lines).toContain('info: Mode: dev')
    expect(seen).toEqual([])
    expect(await textOf(preview.zip, 'style.css')).toContain('/* stage */')
  })

  test('a script the minifier cannot handle is written as it was, with a warning', async () => {
    const { services } = fakeServices({
      minify: async (code) => {
        if (code.includes('audioManager')) throw new Error('Unexpected token')
        return 'minified'
      },
      loadTemplate: async (name) => `/* ${name} */`,
    })
    const run = await runBuild(services, fixtureProject())
    expect(run.result.ok).toBe(true)
    expect(await textOf(run.zip, 'managers/audioManager.js')).toBe('/* audioManager.js */')
    expect(await textOf(run.zip, 'managers/inputManager.js')).toBe('minified')
    expect(run.lines).toContain(
      'warn: managers/audioManager.js - could not be minified, written as it is: Unexpected token',
    )
  })
})

async function splashArchive(entries: Record<string, string | object>): Promise<Uint8Array> {
  const zip = new JSZip()
  for (const [name, value] of Object.entries(entries))
    zip.file(name, typeof value === 'string' ? value : JSON.stringify(value))
  zip.folder('empty-folder')
  return zip.generateAsync({ type: 'uint8array' })
}

describe('splash screens', () => {
  const archive = () =>
    splashArchive({
      'zarvok_splash.zvsc': sceneFile({ props: { bgImage: 'assets/zarvok_splash/Mark Logo.svg' } }),
      'zarvok_splash/Mark Logo.svg': '<svg/>',
      '__MACOSX/zarvok_splash/._x': 'fork',
      'zarvok_splash/._Mark Logo.svg': 'fork',
      'credits.zvcd': '{}',
    })

  test('a built-in splash is injected into the build and leads the boot stack of a production build', async () => {
    const bytes = await archive()
    const asked: string[] = []
    const { services, calls } = fakeServices({
      builtinSplash: async (b) => {
        asked.push(b)
        return b === 'zarvok' ? bytes : null
      },
    })
    const splashes = [
      { builtin: 'zarvok', autoAdvanceSeconds: 4 },
      { builtin: 'zarvok' },
      { builtin: 'madeByHumans' },
      { path: 'assets/scenes/Other.zvsc', autoAdvanceSeconds: 0 },
      { path: 'assets/scenes/Deleted Logo.zvsc', autoAdvanceSeconds: 2 },
    ]
    const run = await runBuild(services, fixtureProject({ 'build.minify': false, 'build.splashScreens': splashes }))
    expect(asked).toEqual(['zarvok', 'madeByHumans'])
    expect(run.lines).toContain('info: Injected built-in splash "zarvok" (build-only)')
    expect(run.lines).toContain('warn: Built-in splash "madeByHumans" not found - skipping')
    expect(run.lines).toContain(
      'warn: Splash scene "made_by_humans_splash" has no matching compiled scene - dropping it from the boot stack',
    )
    expect(run.lines).toContain(
      'warn: Splash scene "deleted_logo" has no matching compiled scene - dropping it from the boot stack',
    )
    expect(calls.compiled.map((c) => c.sceneName)).toEqual(['intro_scene', 'other', 'zarvok_splash'])
    const names = fileNames(run.zip)
    expect(names).toContain('assets/scenes/zarvok_splash.js')
    expect(names).toContain('assets/zarvok_splash/mark_logo.svg')
    expect(names.filter((n) => n.includes('__MACOSX') || n.includes('._') || n.includes('credits'))).toEqual([])
    const manager = readProbe(await textOf(run.zip, 'managers/sceneManager.js'))
    expect(JSON.parse(manager.SPLASH_SCENES_STACK)).toEqual(['zarvok_splash', 'zarvok_splash', 'other'])
    expect(JSON.parse(manager.SPLASH_AUTO_ADVANCE)).toEqual({ zarvok_splash: 4, deleted_logo: 2 })
    expect(manager.FIRST_SCENE).toBe('"intro_scene"')
    const page = readProbe(await textOf(run.zip, 'index.html'))
    expect(page.SCENE_LIST.split('\n')).toEqual([
      '<script src="assets/scenes/intro_scene.js"></script>',
      '<script src="assets/scenes/other.js"></script>',
      '<script src="assets/scenes/zarvok_splash.js"></script>',
    ])
  })

  test('dev builds leave the splash scenes out of the boot stack unless asked for', async () => {
    const bytes = await archive()
    const { services } = fakeServices({ builtinSplash: async () => bytes })
    const files = fixtureProject({ 'build.buildType': 'dev', 'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }] })
    const dev = readProbe(await textOf((await runBuild(services, files)).zip, 'managers/sceneManager.js'))
    expect(JSON.parse(dev.SPLASH_SCENES_STACK)).toEqual([])
    const asked = readProbe(
      await textOf((await runBuild(services, files, { includeSplashScreens: true })).zip, 'managers/sceneManager.js'),
    )
    expect(JSON.parse(asked.SPLASH_SCENES_STACK)).toEqual(['zarvok_splash'])
  })

  test('an archive without a scene counts as missing', async () => {
    const bytes = await splashArchive({ 'readme.txt': 'no scene here' })
    const { services } = fakeServices({ builtinSplash: async () => bytes })
    const run = await runBuild(services, fixtureProject({ 'build.splashScreens': [{ builtin: 'zarvok' }] }))
    expect(run.result.ok).toBe(true)
    expect(run.lines).toContain('warn: Built-in splash "zarvok" not found - skipping')
  })
})

describe('meta.json', () => {
  test('a project without metadata keys gets the defaults', async () => {
    const { services } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    files['project.json'] = { 'build.startScene': 'Intro Scene' }
    const meta = JSON.parse(await textOf((await runBuild(services, files)).zip, 'meta.json'))
    expect(meta).toEqual({
      project: {
        name: '', author: '', version: '1.0.0', zarvokVersion: '', description: '', website: '', contactEmail: '',
        credits: '', tags: '', generativeAIUsed: false,
      },
      contentWarnings: {
        matureThemes: false,
        sexual: { sexualThemes: false, nudity: false, explicitSexualContent: false },
        drugs: { alcoholUse: false, drugUse: false },
        violence: { strongLanguage: false, graphicViolence: false, physicalAbuse: false, sexualAssaultReferences: false, stalking: false },
        horror: { generalHorror: false, psychologicalHorror: false, bodyHorror: false, disturbingImagery: false, bloodAndGore: false },
        superNatural: { supernaturalReferences: false },
        mentalHealth: { selfHarmReferences: false, suicideReferences: false },
      },
      build: { builtAt: '2025-01-02T03:04:05.000Z' },
    })
  })

  test('carries the project keys and flags, indented by two spaces', async () => {
    const { services } = fakeServices()
    const text = await textOf(
      (
        await runBuild(
          services,
          fixtureProject({
            'build.buildType': 'dev',
            'project.author': 'Ada',
            'project.version': '3.0.0',
            'project.generativeAIUsed': true,
            'contentWarnings.matureThemes': true,
            'contentWarnings.horror.bodyHorror': true,
          }),
        )
      ).zip,
      'meta.json',
    )
    expect(text).toContain('\n  "project": {\n    "name": "Test Game",')
    const meta = JSON.parse(text)
    expect(meta.project).toMatchObject({ author: 'Ada', version: '3.0.0', generativeAIUsed: true })
    expect(meta.contentWarnings.matureThemes).toBe(true)
    expect(meta.contentWarnings.horror.bodyHorror).toBe(true)
    expect(meta.contentWarnings.horror.generalHorror).toBe(false)
  })
})

describe('failures', () => {
  const dev = { 'build.buildType': 'dev' }
  const without = (files: FileTree, ...paths: string[]) => {
    const copy = { ...files }
    for (const p of paths) delete copy[p]
    return copy
  }
  const cases: { name: string; files: () => FileTree; options?: object; error: string; line?: string }[] = [
    {
      name: 'no file-metas.json',
      files: () => without(fixtureProject(dev), 'file-metas.json'),
      error: 'file-metas.json not found in project root',
    },
    {
      name: 'no project.json',
      files: () => without(fixtureProject(dev), 'project.json'),
      error: 'project.json not found in project root',
    },
    {
      name: 'no start scene',
      files: () => fixtureProject({ ...dev, 'build.startScene': '' }),
      error: 'No start scene configured - set one in Project Settings (Build tab) and save before building.',
    },
    {
      name: 'a start scene that was not compiled',
      files: () => fixtureProject({ ...dev, 'build.startScene': 'Credits' }),
      error: 'Start scene "credits" not found among compiled scenes.',
    },
    {
      name: 'a scene that does not compile',
      files: () => ({ ...fixtureProject(dev), 'assets/scenes/Other.zvsc': sceneFile({ props: { failWith: 'Unknown animatable property: wobble' } }) }),
      error: 'Unknown animatable property: wobble',
      line: 'error: other.zvsc - build failed: Unknown animatable property: wobble',
    },
    {
      name: 'a scene that is not JSON',
      files: () => ({ ...fixtureProject(dev), 'assets/scenes/Other.zvsc': '{ not json' }),
      error: expect.stringMatching(/JSON/) as unknown as string,
      line: expect.stringMatching(/^error: other\.zvsc - build failed: .*JSON/) as unknown as string,
    },
    {
      name: 'a character that is not JSON',
      files: () => ({ ...fixtureProject(dev), 'assets/characters/Hero.zvch': '' }),
      error: 'assets/characters/Hero.zvch: the file is empty',
      line: expect.stringMatching(/^error: hero\.zvch - build failed: /) as unknown as string,
    },
    {
      name: 'two scenes with one scene name',
      files: () => {
        const f = fixtureProject(dev)
        f['assets/menus/intro scene.zvsc'] = sceneFile()
        f['file-metas.json'] = metasFor(Object.keys(f).filter((p) => p.startsWith('assets/') && p !== 'assets/notes.txt'))
        return f
      },
      error:
        'Scenes "assets/scenes/Intro Scene.zvsc" and "assets/menus/intro scene.zvsc" both build to assets/scenes/intro_scene.js - rename one of them',
    },
    {
      name: 'an unknown target',
      files: () => fixtureProject(dev),
      options: { targetId: 'html-fancy' },
      error: 'Unknown build target "html-fancy"',
    },
    {
      name: 'the Mac shell is missing',
      files: () => fixtureProject(dev),
      options: { targetId: 'standalone-mac' },
      error:
        'Standalone Mac shell binary not found at /runtime-shells/mac/ZarvokPlayer - build it first (see game-shell/README.md)',
      line: 'error: Standalone Mac shell binary not found at /runtime-shells/mac/ZarvokPlayer - build it first (see game-shell/README.md)',
    },
    {
      name: 'the Windows shell is missing',
      files: () => fixtureProject(dev),
      options: { targetId: 'standalone-windows' },
      error:
        'Standalone Windows shell binary not found at /runtime-shells/windows/ZarvokPlayer.exe - build it first (see game-shell/README.md)',
      line: 'error: Standalone Windows shell binary not found at /runtime-shells/windows/ZarvokPlayer.exe - build it first (see game-shell/README.md)',
    },
  ]
  test.each(cases)('$name', async ({ files, options, error, line }) => {
    const { services } = fakeServices()
    const run = await runBuild(services, files(), options)
    expect(run.result).toEqual({ ok: false, error })
    expect(run.zip).toBeNull()
    const errors = run.lines.filter((l) => l.startsWith('error: '))
    expect(errors).toHaveLength(1)
    expect(errors[0]).toEqual(line ?? `error: Build failed: ${error}`)
    expect(run.progress).not.toContain(100)
  })

  test('a missing shared script or asset file is a warning, not a failure', async () => {
    const { services, calls } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    delete files['assets/scripts/Shared Script.zvss']
    delete files['assets/click.wav']
    const run = await runBuild(services, files)
    expect(run.result.ok).toBe(true)
    expect(run.lines).toContain('warn: Could not read assets/scripts/Shared Script.zvss, skipping')
    expect(run.lines).toContain('warn: Could not read assets/click.wav, skipping')
    expect(run.lines).toContain(
      'warn: intro_scene.zvsc - shared script "assets/scripts/Shared Script.zvss" not found, using empty script',
    )
    expect(calls.compiled[0].root.props?.script).toBe('')
  })
})

describe('paths taken from the asset index', () => {
  test('a meta whose path could leave the project or its folder is skipped with a warning and never read', async () => {
    const hostile = [
      'assets/../project.json',
      'assets/./images/x.png',
      'assets//x.png',
      'assets/images\\..\\..\\x.png',
      '../outside.png',
      'assets/..',
      'images/not-below-assets.png',
    ]
    const read: string[] = []
    const files = fixtureProject({ 'build.buildType': 'dev' })
    const metas = files['file-metas.json'] as { assets: Record<string, object> }
    hostile.forEach((p, i) => (metas.assets[`bad-${i}`] = { path: p, copyToBuild: true }))
    for (const p of hostile) files[p] = new Uint8Array([1])
    const { services } = fakeServices()
    const { createBuildManager } = await import('./buildPipeline')
    const { memoryProject } = await import('./testing/buildTestKit')
    const backend = await memoryProject(files)
    const readFileBlob = backend.readFileBlob.bind(backend)
    backend.readFileBlob = async (p) => {
      read.push(p.join('/'))
      return readFileBlob(p)
    }
    const log: string[] = []
    const result = await createBuildManager(services).build({
      targetId: 'html-basic',
      backend,
      projectName: 'x',
      onLog: (e) => log.push(`${e.level}: ${e.message}`),
    })
    expect(log.filter((l) => l.startsWith('error'))).toEqual([])
    expect(result.ok).toBe(true)
    for (const p of hostile) {
      expect(log).toContain(`warn: Skipping "${p}" - not a plain path below assets/`)
      expect(read).not.toContain(p)
    }
    if (!result.ok) return
    const zip = await JSZip.loadAsync(await result.zipBlob.arrayBuffer())
    expect(Object.keys(zip.files).filter((n) => n.includes('..') || n.includes('\\') || n.includes('//'))).toEqual([])
  })

  test('two files that normalise to one game path: the later one is kept, with a warning', async () => {
    const { services } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    files['assets/images/back ground.png'] = new Uint8Array([1])
    files['file-metas.json'] = metasFor(Object.keys(files).filter((p) => p.startsWith('assets/') && p !== 'assets/notes.txt'))
    const run = await runBuild(services, files)
    expect(run.lines).toContain(
      'warn: "assets/images/Back Ground.PNG" and "assets/images/back ground.png" both become assets/images/back_ground.png - keeping "assets/images/back ground.png"',
    )
    expect(await run.zip!.file('assets/images/back_ground.png')!.async('uint8array')).toEqual(new Uint8Array([1]))
    const manifest = JSON.parse(readProbe(await textOf(run.zip, 'store.js')).ASSET_MANIFEST)
    expect(manifest.filter((e: { path: string }) => e.path === 'assets/images/back_ground.png')).toHaveLength(1)
  })

  test('a copied file never replaces a compiled scene', async () => {
    const { services } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev' })
    files['assets/scenes/Other.js'] = 'alert("not the scene")'
    files['file-metas.json'] = metasFor(Object.keys(files).filter((p) => p.startsWith('assets/') && p !== 'assets/notes.txt'))
    const run = await runBuild(services, files)
    expect(run.lines).toContain('warn: "assets/scenes/Other.js" would replace the compiled scene assets/scenes/other.js - skipping it')
    expect(await textOf(run.zip, 'assets/scenes/other.js')).toContain('SceneManager.Register("other"')
  })

  test('scene names that are not script identifiers still load and register', async () => {
    const { services, calls } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev', 'build.startScene': '1st-Scene' })
    files['assets/scenes/1st-Scene.zvsc'] = sceneFile()
    files['assets/scenes/ Padded Name .zvsc'] = sceneFile()
    files['file-metas.json'] = metasFor(Object.keys(files).filter((p) => p.startsWith('assets/') && p !== 'assets/notes.txt'))
    const run = await runBuild(services, files)
    expect(run.result.ok).toBe(true)
    expect(calls.compiled.map((c) => c.sceneName)).toContain('padded_name_')
    expect(fileNames(run.zip)).toContain('assets/scenes/padded_name_.js')
    expect(readProbe(await textOf(run.zip, 'main.js')).SCENE_REGISTRY).toBe(
      'SceneManager.Register("1st-scene", scenes["1st-scene"]);',
    )
  })
})

describe('standalone targets', () => {
  // The smallest byte strings each platform's loader would recognise.
  const ELF = new Uint8Array([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0])
  const MACH_O = new Uint8Array([0xcf, 0xfa, 0xed, 0xfe, 7, 0, 0, 1])
  const PE = (() => {
    const bytes = new Uint8Array(0x90)
    bytes.set([0x4d, 0x5a])
    new DataView(bytes.buffer).setUint32(0x3c, 0x80, true)
    bytes.set([0x50, 0x45, 0, 0], 0x80)
    return bytes
  })()
  const SHELLS = { mac: MACH_O, windows: PE, linux: ELF } as const
  const EDITOR_PAGE = new TextEncoder().encode('<!doctype html><html><head><title>Project Zarvok</title>')

  const MAC_README = [
    'Test Game',
    '',
    'To play: double-click Play.command.',
    '',
    "macOS will show a one-time warning since this app isn't signed by an",
    'identified developer - click Open to continue. A Terminal window may',
    "flash briefly while it launches the game; that's normal.",
    '',
    "If double-clicking Play.command does nothing, or you'd rather run",
    'ZarvokPlayer directly:',
    '  1. Right-click (or Control-click) ZarvokPlayer and choose Open, then',
    '     confirm in the dialog that appears.',
    "  2. If that still doesn't work, open Terminal in this folder and run:",
    '       xattr -d com.apple.quarantine ZarvokPlayer && chmod +x ZarvokPlayer',
  ].join('\n')
  const WINDOWS_README =
    "Test Game\n\nTo play: double-click ZarvokPlayer.exe.\n\nWindows may show a SmartScreen warning since this app isn't signed -\nclick 'More info' then 'Run anyway' to continue."

  const layouts = [
    {
      targetId: 'standalone-mac',
      os: 'Mac',
      shell: 'ZarvokPlayer',
      root: ['Play.command', 'README.txt', 'ZarvokPlayer', 'shell.config.json'],
      executable: ['ZarvokPlayer', 'Play.command'],
      readme: (text: string) => expect(text).toBe(MAC_README),
    },
    {
      targetId: 'standalone-windows',
      os: 'Windows',
      shell: 'ZarvokPlayer.exe',
      root: ['README.txt', 'ZarvokPlayer.exe', 'shell.config.json'],
      executable: [],
      readme: (text: string) => expect(text).toBe(WINDOWS_README),
    },
    {
      targetId: 'standalone-linux',
      os: 'Linux',
      shell: 'ZarvokPlayer',
      root: ['README.txt', 'ZarvokPlayer', 'shell.config.json'],
      executable: ['ZarvokPlayer'],
      readme: (text: string) => {
        expect(text.split('\n')[0]).toBe('Test Game')
        expect(text).toContain('double-click ZarvokPlayer')
        expect(text).toContain('chmod +x ZarvokPlayer')
      },
    },
  ]

  test.each(layouts)('$targetId puts the game in "game/" beside the shell, its configuration and read-me', async (layout) => {
    const { services } = fakeServices({ shell: async (p) => SHELLS[p] })
    const files = fixtureProject({ 'build.buildType': 'dev', 'display.width': 1920, 'display.height': 1080 })
    const run = await runBuild(services, files, { targetId: layout.targetId, projectName: 'Test Game' })
    expect(run.result.ok).toBe(true)
    const names = fileNames(run.zip)
    expect(names.filter((n) => !n.startsWith('game/'))).toEqual(layout.root)
    expect(names).toContain('game/index.html')
    expect(names).toContain('game/assets/scenes/intro_scene.js')
    expect(await textOf(run.zip, 'shell.config.json')).toBe('{\n  "title": "Test Game",\n  "width": 1920,\n  "height": 1080\n}')
    layout.readme(await textOf(run.zip, 'README.txt'))
    expect(await run.zip!.file(layout.shell)!.async('uint8array')).toEqual(SHELLS[layout.os === 'Mac' ? 'mac' : layout.os === 'Windows' ? 'windows' : 'linux'])
    for (const name of layout.root) {
      const mode = Number(run.zip!.file(name)!.unixPermissions) & 0o777
      if (layout.executable.includes(name)) expect(mode, name).toBe(0o755)
      else expect(mode & 0o111, name).toBe(0)
    }
    if (layout.targetId === 'standalone-mac') {
      expect(await textOf(run.zip, 'Play.command')).toBe(
        '#!/bin/bash\ncd "$(dirname "$0")"\nxattr -d com.apple.quarantine ZarvokPlayer 2>/dev/null\nchmod +x ZarvokPlayer\nopen ZarvokPlayer',
      )
    }
    expect(run.lines).toEqual(
      expect.arrayContaining([`step: ── Packaging standalone ${layout.os} shell ──`, `info: ${layout.shell} ✓`, 'info: shell.config.json ✓', 'info: README.txt ✓']),
    )
  })

  test('without display settings the shell window is 1024 × 768', async () => {
    const { services } = fakeServices({ shell: async (p) => SHELLS[p] })
    const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }), { targetId: 'standalone-linux', projectName: 'Test Game' })
    expect(JSON.parse(await textOf(run.zip, 'shell.config.json'))).toEqual({ title: 'Test Game', width: 1024, height: 768 })
  })

  test('the game folder is the html-basic build byte for byte, apart from the build time', async () => {
    let clock = Date.UTC(2026, 0, 1)
    const { services } = fakeServices({ shell: async (p) => SHELLS[p], now: () => new Date((clock += 1000)) })
    const files = fixtureProject({ 'build.buildType': 'prod', 'build.minify': true })
    const web = await runBuild(services, files, { projectName: 'Test Game' })
    const linux = await runBuild(services, files, { targetId: 'standalone-linux', projectName: 'Test Game' })
    const webNames = fileNames(web.zip)
    expect(fileNames(linux.zip).filter((n) => n.startsWith('game/'))).toEqual(webNames.map((n) => `game/${n}`))
    for (const name of webNames) {
      const a = await web.zip!.file(name)!.async('uint8array')
      const b = await linux.zip!.file(`game/${name}`)!.async('uint8array')
      if (name === 'meta.json') {
        const strip = (bytes: Uint8Array) => ({ ...JSON.parse(new TextDecoder().decode(bytes)), build: null })
        expect(strip(b)).toEqual(strip(a))
        expect(b).not.toEqual(a) // the clock moved between the two builds
      } else expect(b, name).toEqual(a)
    }
  })

  // A server that answers every path with its page, a truncated download, another platform's
  // shell: none of them is a shell for this target.
  const wrongShells = [
    { name: 'the editor page', bytes: EDITOR_PAGE },
    { name: 'nothing at all', bytes: new Uint8Array() },
    { name: 'a cut-off magic', bytes: ELF.slice(0, 3) },
    { name: 'an MZ header without PE', bytes: PE.slice(0, 0x40) },
  ]
  const targets = [
    { targetId: 'standalone-mac', path: '/runtime-shells/mac/ZarvokPlayer', os: 'Mac', other: PE },
    { targetId: 'standalone-windows', path: '/runtime-shells/windows/ZarvokPlayer.exe', os: 'Windows', other: ELF },
    { targetId: 'standalone-linux', path: '/runtime-shells/linux/ZarvokPlayer', os: 'Linux', other: MACH_O },
  ]
  test.each(targets)('$targetId refuses a shell that is not its executable', async (target) => {
    for (const wrong of [...wrongShells, { name: "another platform's shell", bytes: target.other }]) {
      const { services } = fakeServices({ shell: async () => wrong.bytes })
      const run = await runBuild(services, fixtureProject({ 'build.buildType': 'dev' }), { targetId: target.targetId })
      const message = `Standalone ${target.os} shell binary not found at ${target.path} - build it first (see game-shell/README.md)`
      expect(run.result, wrong.name).toEqual({ ok: false, error: message })
      expect(run.zip, wrong.name).toBeNull()
    }
  })
})

describe('the page icon', () => {
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3])
  test.each([
    ['an icon in the project', 'assets/images/icon.png', 'favicon.png', null],
    ['a path with a leading dot segment', './assets/images/icon.png', 'favicon.png', null],
    ['an icon file that is missing', 'assets/images/gone.png', null, 'Project icon "assets/images/gone.png" is not a readable image'],
    ['a file that is no image', 'assets/notes.txt', null, 'Project icon "assets/notes.txt" is not a readable image'],
    ['a path out of the project', '../secret.png', null, 'Project icon "../secret.png" is not a readable image'],
  ])('%s', async (_name, icon, written, warning) => {
    const { services } = fakeServices()
    const files = fixtureProject({ 'build.buildType': 'dev', 'project.icon': icon })
    files['assets/images/icon.png'] = png
    const run = await runBuild(services, files)
    const page = readProbe(await textOf(run.zip, 'index.html'))
    const favicons = fileNames(run.zip).filter((f) => f.startsWith('favicon.'))
    if (written) {
      expect(page.PAGE_ICON).toBe(`<link rel="icon" href="${written}">`)
      expect(favicons).toEqual([written])
      expect(new Uint8Array(await run.zip!.file(written)!.async('uint8array'))).toEqual(png)
    } else {
      expect(page.PAGE_ICON).toBe('')
      expect(favicons).toEqual([])
      expect(run.log.some((e) => e.level === 'warn' && e.message.startsWith(warning!))).toBe(true)
    }
  })
})
