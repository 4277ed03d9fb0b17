// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { useProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useProjectFilesStore } from '@/project/projectFilesStore'
import { useEditorStore } from '@/kit/editorStore'
import { memoryFixture } from '@/project/backends/testing/backendFixtures'
import { useProjectSettingsStore } from './projectSettingsStore'
import { CONTENT_WARNING_KEYS, FORM_KEYS, presetForSize } from './settingsSchema'
import type { ConflictChoice } from '@/kit/document/documentModel'

const asked = { conflict: 'cancel' as ConflictChoice, questions: [] as string[] }
vi.mock('@/kit/document/documentPrompts', () => ({
  dialogPrompts: {
    changedOnDisk: async () => {
      asked.questions.push('changed')
      return asked.conflict
    },
    closeDirty: async () => 'cancel',
  },
  documentTexts: () => ({}),
}))

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  asked.conflict = 'cancel'
  asked.questions = []
})

/** A project in memory holding `files`, opened, with the settings form loaded. */
async function openWith(files: Record<string, string>, folder = 'Tale') {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder(folder)
  for (const [path, content] of Object.entries(files)) await fx.put(id, path.split('/'), content)
  const project = useProjectStore()
  expect(await project.openProject(id, fx.backend)).toBe(true)
  const settings = useProjectSettingsStore()
  await settings.load()
  const projectJson = async () => JSON.parse((await fx.read(id, ['project.json']))!) as Record<string, unknown>
  return { fx, id, project, settings, projectJson }
}

const scene = (name: string) => JSON.stringify({ version: 1, name, root: { id: '__root__', type: 'container', name, children: [] } })

describe('loading the form', () => {
  test('a project.json without settings shows the defaults, the HD preset and the folder name, unchanged', async () => {
    const { settings } = await openWith({ 'project.json': '{}' }, 'Quiet Valley')
    const f = settings.form
    expect(f.name).toBe('Quiet Valley')
    expect([f['display.width'], f['display.height'], f['display.backgroundColor']]).toEqual([1280, 720, '#000000'])
    expect(settings.resolutionPreset).toBe('hd')
    expect(f['project.version']).toBe('1.0.0')
    expect(f['story.autoLinkType']).toBe('link')
    expect(f['nodeEditor.ctrlEnterString']).toBe('\n[AwaitClick()]\n')
    expect(f['nodeEditor.shiftEnterString']).toBe('\n[AwaitClickClear()]\n')
    expect([f['modules.narrative'], f['modules.3d'], f['modules.visualScripting'], f['modules.spine']]).toEqual([true, false, false, false])
    expect(CONTENT_WARNING_KEYS).toHaveLength(19)
    expect(CONTENT_WARNING_KEYS.every((k) => f[k as `contentWarnings.${string}`] === false)).toBe(true)
    expect(f['build.splashScreens']).toEqual([]) // written by the splash migration on open
    expect(settings.dirty).toBe(false)
  })

  test('stored values of the wrong shape read as defaults; usable ones are kept', async () => {
    const { settings } = await openWith({
      'project.json': JSON.stringify({
        name: 'Stored',
        'project.version': 2,
        'project.author': null,
        'display.width': '1920',
        'display.height': 'tall',
        'project.generativeAIUsed': 'yes',
        'story.autoLinkType': 'teleport',
        'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, 'junk', { path: 'assets/s/a.zvsc', note: 'kept' }, null],
        'contentWarnings.horror.bodyHorror': true,
      }),
    })
    const f = settings.form
    expect(f.name).toBe('Stored')
    expect(f['project.version']).toBe('2')
    expect(f['project.author']).toBe('')
    expect([f['display.width'], f['display.height']]).toEqual([1920, 720])
    expect(settings.resolutionPreset).toBe('custom')
    expect(f['project.generativeAIUsed']).toBe(false)
    expect(f['story.autoLinkType']).toBe('link')
    expect(f['build.splashScreens']).toEqual([{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, { path: 'assets/s/a.zvsc', note: 'kept' }])
    expect(f['contentWarnings.horror.bodyHorror']).toBe(true)
  })

  test.each([
    ['cannot be read', null, 'permission denied'],
    ['is not JSON', '{"name": ', 'not valid JSON'],
    ['is not an object', '[1, 2]', 'does not hold a JSON object'],
  ] as const)('when project.json %s the window shows why, never writes it, and a later try can succeed', async (_case, broken, reason) => {
    const { settings, fx, id, projectJson } = await openWith({ 'project.json': '{"name":"Tale","project.author":"Ada"}' })
    const readRaw = vi.spyOn(fx.backend, 'readFileRaw')
    if (broken === null) readRaw.mockRejectedValueOnce(new Error('permission denied'))
    else await fx.put(id, ['project.json'], broken)
    await settings.load()
    expect(settings.status).toBe('failed')
    expect(settings.loadError).toContain(reason)
    expect(settings.canSave).toBe(false)
    expect(await settings.save()).toBe(false)
    if (broken !== null) {
      expect(await fx.read(id, ['project.json'])).toBe(broken)
      await fx.put(id, ['project.json'], '{"name":"Tale","project.author":"Ada"}')
    }
    readRaw.mockRestore()
    await settings.load()
    expect(settings.status).toBe('ready')
    expect(settings.form['project.author']).toBe('Ada')
    expect((await projectJson())['project.author']).toBe('Ada')
  })
})

describe('changes and saving', () => {
  test('an edit typed while the save is being written stays unsaved and is written by the next save', async () => {
    const { settings, fx, projectJson } = await openWith({ 'project.json': '{"name":"Tale"}' })
    const write = fx.backend.writeFile.bind(fx.backend)
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    vi.spyOn(fx.backend, 'writeFile').mockImplementationOnce(async (path, data) => {
      await held
      return write(path, data)
    })
    settings.form['project.author'] = 'Ada'
    const saving = settings.save()
    await vi.waitFor(() => expect(settings.saving).toBe(true))
    settings.form['project.tags'] = 'typed during the save'
    release()
    expect(await saving).toBe(true)
    expect((await projectJson())['project.author']).toBe('Ada')
    expect(settings.dirty).toBe(true)
    await settings.save()
    expect((await projectJson())['project.tags']).toBe('typed during the save')
    expect(settings.dirty).toBe(false)
  })

  test('a failed write keeps the form unsaved and says why', async () => {
    const { settings, fx, projectJson } = await openWith({ 'project.json': '{"name":"Tale"}' })
    vi.spyOn(fx.backend, 'writeFile').mockRejectedValueOnce(new Error('disk full'))
    settings.form['project.author'] = 'Ada'
    await expect(settings.save()).rejects.toThrow('disk full')
    expect([settings.dirty, settings.form['project.author']]).toEqual([true, 'Ada'])
    expect((await projectJson())['project.author']).toBeUndefined()
    expect(await settings.save()).toBe(true)
    expect((await projectJson())['project.author']).toBe('Ada')
  })

  test.each([
    ['cancel', 'theirs', true],
    ['overwrite', 'Ada', false],
    ['reload', 'theirs', false],
  ] as const)('project.json changed by another program since it was read is asked about: %s', async (choice, authorInFile, dirtyAfter) => {
    const { settings, fx, id, projectJson } = await openWith({ 'project.json': '{"name":"Tale"}' })
    settings.form['project.author'] = 'Ada'
    await new Promise((resolve) => setTimeout(resolve, 5))
    await fx.put(id, ['project.json'], JSON.stringify({ name: 'Tale', 'project.author': 'theirs', 'vcs.remote': 'origin' }))
    asked.conflict = choice
    expect(await settings.save()).toBe(choice === 'overwrite')
    expect(asked.questions).toEqual(['changed'])
    expect((await projectJson())['project.author']).toBe(authorInFile)
    expect(settings.dirty).toBe(dirtyAfter)
    expect(settings.form['project.author']).toBe(choice === 'reload' ? 'theirs' : 'Ada')
  })

  test('any edit marks the form changed, undoing it marks it clean again, and nothing is written before Save', async () => {
    const { settings, projectJson } = await openWith({ 'project.json': '{"name":"Tale"}' })
    const before = await projectJson()
    settings.form['project.author'] = 'Ada'
    expect(settings.dirty).toBe(true)
    settings.form['project.author'] = ''
    expect(settings.dirty).toBe(false)
    settings.splash.addZarvok()
    settings.form['contentWarnings.drugs.alcoholUse'] = true
    settings.choosePreset('fullHd')
    expect(settings.dirty).toBe(true)
    expect(await projectJson()).toEqual(before)
  })

  test('Save writes project.json once with every key, keeps keys it does not know, and leaves the form clean', async () => {
    const stored = {
      name: 'Tale',
      id: 'abcd1234',
      created: 1700000000000,
      'vcs.remote': 'origin',
      'build.autoIncreasedVersion': false,
      'build.previousBuildNumber': [1, 2, 3],
      'build.buildSuffix': '-rc',
      'project.zarvokVersion': '0.5.1',
    }
    const { settings, fx, project, projectJson } = await openWith({ 'project.json': JSON.stringify(stored) })
    const write = vi.spyOn(fx.backend, 'writeFile')
    settings.form.name = '  Starlit Tale  '
    settings.form['project.author'] = 'Ada'
    settings.form['contentWarnings.violence.stalking'] = true
    settings.choosePreset('svga')
    settings.form['build.startScene'] = 'intro'
    expect(await settings.save()).toBe(true)

    const projectWrites = write.mock.calls.filter(([path]) => path.join('/') === 'project.json')
    expect(projectWrites).toHaveLength(1)
    const saved = await projectJson()
    for (const key of FORM_KEYS) expect(saved, key).toHaveProperty([key])
    expect(saved).toMatchObject({
      ...stored,
      name: 'Starlit Tale',
      'project.author': 'Ada',
      'project.zarvokVersion': '0.8.5',
      'contentWarnings.violence.stalking': true,
      'display.width': 800,
      'display.height': 600,
      'build.startScene': 'intro',
      'publish.channel': 'web',
    })
    // Keys that were there keep their place at the front.
    expect(Object.keys(saved).slice(0, 8)).toEqual(Object.keys(stored))
    expect(project.projectName).toBe('Starlit Tale')
    expect(settings.form.name).toBe('Starlit Tale')
    expect(settings.dirty).toBe(false)
  })

  test('keys the window does not show are written as they are at the moment of saving', async () => {
    const { settings, project, projectJson } = await openWith({ 'project.json': '{"build.buildType":"prod","build.minify":true}' })
    // The build panel switches to dev while the settings window is open.
    await project.writeProjectSettings({ 'build.buildType': 'dev', 'build.minify': false })
    settings.form['project.tags'] = 'mystery'
    await settings.save()
    expect(await projectJson()).toMatchObject({ 'build.buildType': 'dev', 'build.minify': false, 'project.tags': 'mystery', 'story.textSpeed': 30 })
  })

  test('the display name takes any printable text; only a blank, too long or unprintable one keeps the form from saving', async () => {
    const { settings, projectJson } = await openWith({ 'project.json': '{"name":"Tale"}' })
    for (const good of ["Tom's Tale", 'Part 1: Dawn', 'My/Story?']) {
      settings.form.name = good
      expect(settings.nameProblem).toBeNull()
      await settings.save()
      expect((await projectJson()).name).toBe(good)
    }
    settings.form.name = 'Tale'
    await settings.save()
    for (const bad of ['   ', 'x'.repeat(65), 'two\nlines', 'bell\u0007']) {
      settings.form.name = bad
      expect(settings.nameProblem).toBeTruthy()
      expect(settings.canSave).toBe(false)
      await expect(settings.save()).rejects.toThrow()
    }
    expect((await projectJson()).name).toBe('Tale')
  })

  test('saved module flags switch which editors open; windows already open stay', async () => {
    const { settings, project } = await openWith({ 'project.json': '{}', 'assets/scenes/world.zv3d': '{}', 'assets/scenes/other.zv3d': '{}' })
    expect(useProjectFilesStore().openFile(['assets', 'scenes', 'world.zv3d'])).toBe(false)
    settings.form['modules.3d'] = true
    expect(project.modules['3d']).toBe(false) // not before saving
    await settings.save()
    expect(project.modules['3d']).toBe(true)
    expect(useProjectFilesStore().openFile(['assets', 'scenes', 'world.zv3d'])).toBe(true)

    settings.form['modules.3d'] = false
    settings.form['modules.narrative'] = false
    await settings.save()
    expect(useEditorStore().openFilesAndWindows.map((w) => w.editorType)).toEqual(['scene3d'])
    expect(useProjectFilesStore().openFile(['assets', 'scenes', 'other.zv3d'])).toBe(false)
    expect(useProjectFilesStore().openFile(['assets', 'chapters', 'first.zvcp'])).toBe(false)
  })
})

describe('display, splash screens and scenes', () => {
  test('presets match sizes exactly; a custom size is kept within the field limits', async () => {
    const cases: [number, number, string][] = [
      [1280, 720, 'hd'],
      [1920, 1080, 'fullHd'],
      [800, 600, 'svga'],
      [1024, 576, 'wide1024'],
      [1024, 768, 'custom'],
      [720, 1280, 'custom'],
    ]
    for (const [w, h, preset] of cases) expect(presetForSize(w, h), `${w}×${h}`).toBe(preset)

    const { settings } = await openWith({ 'project.json': '{}' })
    settings.setDisplaySize(100, 9000)
    expect([settings.form['display.width'], settings.form['display.height'], settings.resolutionPreset]).toEqual([320, 2160, 'custom'])
    settings.setDisplaySize(1000.6, Number.NaN)
    expect([settings.form['display.width'], settings.form['display.height']]).toEqual([1001, 2160])
    settings.choosePreset('hd')
    expect([settings.form['display.width'], settings.form['display.height']]).toEqual([1280, 720])
  })

  test('splash stack edits: add, order, seconds, remove; 0 seconds is saved without auto-advance', async () => {
    const { settings, projectJson } = await openWith({ 'project.json': '{}' })
    const list = () => settings.form['build.splashScreens']
    settings.splash.addZarvok()
    settings.splash.addScene()
    settings.splash.setPath(1, 'assets/scenes/logo.zvsc')
    settings.splash.setPath(0, 'ignored for built-ins')
    expect(list()).toEqual([{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, { path: 'assets/scenes/logo.zvsc' }])

    settings.splash.move(1, -1)
    settings.splash.move(0, -1) // already first
    settings.splash.move(1, 1) // already last
    expect(list().map((e) => ('path' in e ? e.path : e.builtin))).toEqual(['assets/scenes/logo.zvsc', 'zarvok'])

    settings.splash.setSeconds(0, 2.4)
    settings.splash.setSeconds(1, 0)
    expect(list()).toEqual([{ path: 'assets/scenes/logo.zvsc', autoAdvanceSeconds: 2 }, { builtin: 'zarvok' }])
    settings.splash.setSeconds(0, 500)
    expect(list()[0].autoAdvanceSeconds).toBe(60)

    await settings.save()
    expect((await projectJson())['build.splashScreens']).toEqual([{ path: 'assets/scenes/logo.zvsc', autoAdvanceSeconds: 60 }, { builtin: 'zarvok' }])
    settings.splash.remove(0)
    expect(list()).toEqual([{ builtin: 'zarvok' }])
  })

  test('switching generative AI on drops every made-by-humans splash', async () => {
    const { settings } = await openWith({
      'project.json': JSON.stringify({
        'build.splashScreens': [
          { builtin: 'madeByHumans' },
          { path: 'assets/splash/Made_By_Humans_Splash.zvsc' },
          { builtin: 'zarvok', autoAdvanceSeconds: 4 },
          { path: 'assets/splash/studio.zvsc' },
        ],
      }),
    })
    settings.setGenerativeAIUsed(false)
    expect(settings.form['build.splashScreens']).toHaveLength(4)
    settings.setGenerativeAIUsed(true)
    expect(settings.form['build.splashScreens']).toEqual([{ builtin: 'zarvok', autoAdvanceSeconds: 4 }, { path: 'assets/splash/studio.zvsc' }])
    expect(settings.form['project.generativeAIUsed']).toBe(true)
  })

  test('the start scene is chosen among scenes that are not sub-scenes; a stored name that is gone stays visible', async () => {
    const { settings, project } = await openWith({
      'project.json': '{"build.startScene":"deleted"}',
      'assets/scenes/Title.zvsc': scene('Title'),
      'assets/scenes/intro.zvsc': scene('intro'),
      'assets/sub/hud.zvsc': scene('hud'),
    })
    const hud = useFileIndexStore().getFileMeta('assets/sub/hud.zvsc')!
    await useFileIndexStore().updateMeta({ ...hud, props: { subScene: true } })
    expect(settings.startSceneChoices).toEqual([
      { value: 'deleted', label: 'deleted', missing: true },
      { value: 'intro', label: 'intro' },
      { value: 'Title', label: 'Title' },
    ])
    expect(settings.splashSceneChoices('').map((c) => c.value)).toEqual(['assets/scenes/intro.zvsc', 'assets/scenes/Title.zvsc'])
  })
})

describe('rebuilding the file index from the settings', () => {
  test('files still in place keep their id, build flag and properties; gone ones drop out, new ones arrive', async () => {
    const metas = {
      version: 1,
      assets: {
        'id-hud': { path: 'assets/scenes/hud.zvsc', type: 'scene', copyToBuild: true, props: { subScene: true } },
        'id-notes': { path: 'assets/notes.png', type: 'image', copyToBuild: false, props: { note: 'draft' } },
        'id-gone': { path: 'assets/old.png', type: 'image', copyToBuild: true, props: {} },
      },
    }
    const { fx, id, settings, project } = await openWith({
      'project.json': '{}',
      'file-metas.json': JSON.stringify(metas),
      'assets/scenes/hud.zvsc': scene('hud'),
      'assets/notes.png': 'N',
    })
    await fx.put(id, ['assets', 'fonts', 'Nova.ttf'], 'F')
    expect(await settings.rebuildFileIndex()).toBe(3)
    const byPath = Object.fromEntries(useFileIndexStore().fileMetas.map((m) => [m.path, m]))
    expect(Object.keys(byPath).sort()).toEqual(['assets/fonts/Nova.ttf', 'assets/notes.png', 'assets/scenes/hud.zvsc'])
    expect(byPath['assets/scenes/hud.zvsc']).toMatchObject({ id: 'id-hud', copyToBuild: true, props: { subScene: true } })
    expect(byPath['assets/notes.png']).toMatchObject({ id: 'id-notes', copyToBuild: false, props: { note: 'draft' } })
    expect(byPath['assets/fonts/Nova.ttf']).toMatchObject({ type: 'font', copyToBuild: true, props: { fontFamily: 'Nova' } })
    const written = JSON.parse((await fx.read(id, ['file-metas.json']))!)
    expect(written.assets['id-notes']).toEqual(metas.assets['id-notes'])

    // The plain rebuild (what opening a project with a broken index does) still starts afresh.
    await useFileIndexStore().rebuildFileMetas()
    expect(useFileIndexStore().getFileMeta('assets/notes.png')).toMatchObject({ copyToBuild: true, props: {} })
    expect(useFileIndexStore().getFileMeta('assets/notes.png')!.id).not.toBe('id-notes')
  })
})
