// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { persistProjectStore, useProjectStore } from './projectStore'
import { PERSISTED_EDITOR_FIELDS, persistEditorStore, useEditorStore } from '@/kit/editorStore'
import { useFileIndexStore } from './fileIndexStore'
import { useProjectFilesStore } from './projectFilesStore'
import { useStylesStore } from './stylesStore'
import { useVariablesStore } from './variablesStore'
import { desktopFixture, memoryFixture, type BackendFixture } from './backends/testing/backendFixtures'
import { fileDefault } from './fileDefaults'
import { describeMeta } from './fileMetas'
import type { DirEntry } from './backends/projectBackend'

const fixtures: [string, () => BackendFixture][] = [
  ['private storage (in memory)', memoryFixture],
  ['desktop (fake host)', desktopFixture],
]

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

/** A project folder holding `files`, opened through the store. */
async function openWith(fx: BackendFixture, files: Record<string, string | Uint8Array>, folder = 'Tale') {
  const id = await fx.makeProjectFolder(folder)
  for (const [path, content] of Object.entries(files)) await fx.put(id, path.split('/'), content)
  const store = useProjectStore()
  expect(await store.openProject(id, fx.backend)).toBe(true)
  return { store, id, read: (path: string) => fx.read(id, path.split('/')) }
}

function entry(path: string, kind: 'file' | 'directory' = 'file'): DirEntry {
  const fullPath = path.split('/')
  return { name: fullPath[fullPath.length - 1], fullPath, containingPath: fullPath.slice(0, -1), id: path, kind }
}

describe.each(fixtures)('%s', (_label, makeFixture) => {
  test('a folder holding only project.json opens with an empty index, no styles and no variables', async () => {
    const { store, read } = await openWith(makeFixture(), { 'project.json': '{"name":"Lonely","id":"abcd1234"}' })
    expect(store.projectLoaded).toBe(true)
    expect(store.projectName).toBe('Lonely')
    expect(store.projectID).toBe('abcd1234')
    expect(useFileIndexStore().fileMetas).toEqual([])
    expect(useStylesStore().styles).toEqual([])
    expect(useVariablesStore().variables).toEqual({})
    expect(JSON.parse((await read('file-metas.json'))!)).toEqual({ version: 1, assets: {} })
  })

  test.each([
    ['invalid JSON', '{ not json', '{ not json', '[1, 2]', /not valid JSON/, /not valid JSON/, /variables|expected an object/],
    ['an empty list', '[]', '[{"key":1}]', '"text"', /empty list/, /key is a number, expected text/, /text, expected an object/],
    ['an older list', '[{"path":"assets/old.png"}]', '{"key":"base"}', 'null', /older form/, /expected a list/, /null, expected an object/],
    ['another version', '{"version":2,"assets":{}}', '7', '[]', /version 2, expected 1/, /number, expected a list/, /list, expected an object/],
  ])('unusable root files (%s) are reported and left untouched; the session works on an index in memory', async (_, metas, styles, variables, metasWrong, stylesWrong, variablesWrong) => {
    const { store, read } = await openWith(makeFixture(), {
      'project.json': '{}',
      'styles.json': styles,
      'variables.json': variables,
      'file-metas.json': metas,
      'assets/images/a.png': 'A',
    })
    expect(store.projectLoaded).toBe(true)
    const index = useFileIndexStore()
    const stylesStore = useStylesStore()
    const variablesStore = useVariablesStore()
    expect(index.problem).toMatchObject({ file: 'file-metas.json', problem: expect.stringMatching(metasWrong) })
    expect(stylesStore.problem).toMatchObject({ file: 'styles.json', problem: expect.stringMatching(stylesWrong) })
    expect(variablesStore.problem).toMatchObject({ file: 'variables.json', problem: expect.stringMatching(variablesWrong) })
    expect(index.fileMetas.map((m) => m.path)).toEqual(['assets/images/a.png'])
    expect(stylesStore.styles).toEqual([])
    expect(variablesStore.variables).toEqual({})

    // Left as they are: edits in the session write nothing; styles and variables refuse openly.
    await index.indexFiles([['assets', 'images', 'b.png']])
    await expect(stylesStore.setStyle({ key: 'x', css: [] } as never)).rejects.toThrow('styles.json is left as it is')
    await expect(variablesStore.setVariable('x', 1)).rejects.toThrow('variables.json is left as it is')
    expect(stylesStore.styles).toEqual([])
    expect(variablesStore.variables).toEqual({})
    expect(await read('file-metas.json')).toBe(metas)
    expect(await read('styles.json')).toBe(styles)
    expect(await read('variables.json')).toBe(variables)

    // Rebuild and Replace are explicit, and each writes a backup copy beside the file first.
    await index.rebuildAfterProblem()
    expect(await read('file-metas.json.bak')).toBe(metas)
    expect(index.problem).toBeNull()
    expect(JSON.parse((await read('file-metas.json'))!).version).toBe(1)
    await stylesStore.replaceAfterProblem()
    await variablesStore.replaceAfterProblem()
    expect([await read('styles.json.bak'), await read('variables.json.bak')]).toEqual([styles, variables])
    expect([JSON.parse((await read('styles.json'))!), JSON.parse((await read('variables.json'))!)]).toEqual([[], {}])
    await variablesStore.setVariable('x', 1)
    expect(JSON.parse((await read('variables.json'))!)).toEqual({ x: 1 })
  })

  test('a missing index is built and written without a problem; well-formed root files are used', async () => {
    const { read } = await openWith(makeFixture(), {
      'project.json': '{}',
      'styles.json': '[{"key":"base","css":["color: red"]}]',
      'variables.json': '{"gold":3}',
      'assets/images/a.png': 'A',
    })
    expect([useFileIndexStore().problem, useStylesStore().problem, useVariablesStore().problem]).toEqual([null, null, null])
    expect(useStylesStore().styles.map((s) => s.key)).toEqual(['base'])
    expect(useVariablesStore().variables).toEqual({ gold: 3 })
    expect(JSON.parse((await read('file-metas.json'))!).version).toBe(1)
  })

  test('a project.json that is not valid JSON makes opening fail loudly', async () => {
    const fx = makeFixture()
    const id = await fx.makeProjectFolder('Broken')
    await fx.put(id, ['project.json'], '{"name": "Broken",')
    const store = useProjectStore()
    await expect(store.openProject(id, fx.backend)).rejects.toThrow(/project\.json is not valid JSON/)
    expect(store.projectLoaded).toBe(false)
    expect(store.activeBackend).toBeNull()
  })

  test('writing settings keeps unknown keys and key order and rewrites the editor version', async () => {
    const original = { name: 'Tale', 'project.zarvokVersion': '0.5.1', 'custom.thing': { deep: [1] }, 'display.width': 1280, 'build.splashScreens': [] }
    const { store, read } = await openWith(makeFixture(), { 'project.json': JSON.stringify(original) })
    expect(await read('project.json')).toBe(JSON.stringify(original))
    expect(await store.readProjectSettings('display.width', 1024)).toBe(1280)
    expect(await store.readProjectSettings('display.height', 720)).toBe(720)

    await store.writeProjectSetting('display.width', 640)
    expect(await read('project.json')).toBe(
      JSON.stringify({ ...original, 'project.zarvokVersion': '0.8.5', 'display.width': 640 }, null, 2),
    )

    await store.writeProjectSettings({ 'build.startScene': 'main', 'display.height': 600 })
    const written = JSON.parse((await read('project.json'))!)
    expect(Object.keys(written)).toEqual([...Object.keys(original), 'build.startScene', 'display.height'])
    expect(written).toMatchObject({ 'build.startScene': 'main', 'display.height': 600, 'custom.thing': { deep: [1] } })
  })

  test('splash settings are migrated on open; a project with a list keeps it', async () => {
    const legacy = await openWith(makeFixture(), {
      'project.json': JSON.stringify({ 'build.includeZarvokSplashScreen': true, 'build.includeMadeByHumansSplashScreen': true }),
    })
    expect(JSON.parse((await legacy.read('project.json'))!)['build.splashScreens']).toEqual([
      { builtin: 'zarvok', autoAdvanceSeconds: 4 },
      { builtin: 'madeByHumans' },
    ])
    setActivePinia(createPinia())
    const listed = await openWith(makeFixture(), { 'project.json': '{"build.splashScreens":[{"path":"assets/scenes/a.zvsc"}]}' })
    expect(await listed.read('project.json')).toBe('{"build.splashScreens":[{"path":"assets/scenes/a.zvsc"}]}')
  })

  test('new typed files come from the templates, are indexed, and never replace an existing file', async () => {
    const { store, read } = await openWith(makeFixture(), {
      'project.json': '{"display.width": 800, "display.height": 600}',
    })
    const keys: [string, string][] = [
      ['Hero!', 'hero'],
      ['Old Man', 'old_man'],
      ['Old Man!', 'old_man'],
      ['two  spaces', 'two__spaces'],
    ]
    for (const [base, key] of keys) {
      expect(await useProjectFilesStore().createCharacterFile(['assets', 'characters', `${base}.zvch`])).toBe(true)
      const doc = JSON.parse((await read(`assets/characters/${base}.zvch`))!)
      expect([doc.key, doc.name]).toEqual([key, base])
      expect(Object.keys(doc)).toEqual(['key', 'name', 'description', 'tags', 'emotes', 'properties'])
    }

    await useProjectFilesStore().createSceneFile(['assets', 'scenes', 'Main Menu.zvsc'])
    const scene = JSON.parse((await read('assets/scenes/Main Menu.zvsc'))!)
    expect(scene).toMatchObject({ version: 1, name: 'Main Menu', root: { id: '__root__', name: 'Main Menu', w: 800, h: 600, props: { bgColor: 'rgba(1, 1, 1, 0)' }, children: [] } })

    await useProjectFilesStore().createChapterFile(['assets', 'chapters', 'intro.zvcp'])
    const chapter = JSON.parse((await read('assets/chapters/intro.zvcp'))!)
    expect(chapter.name).toBe('intro')
    expect(chapter.id).toMatch(/^[0-9a-f-]{36}$/)
    expect(chapter.nodes).toEqual([
      { id: 'start', x: 13.776671767713538, y: -12.08739100258935, isStartNode: true, content: 'This is the beginning', brokenLinks: [], connections: [] },
    ])

    await useProjectFilesStore().createScene3DFile(['assets', 'scenes', 'World.zv3d'])
    const world = JSON.parse((await read('assets/scenes/World.zv3d'))!)
    expect([world.name, world.root.name, world.root.children.map((c: { id: string }) => c.id)]).toEqual(['World', 'World', ['lgh-directional0000']])

    await useProjectFilesStore().createSceneScriptFile(['assets', 'scripts', 'shared.zvss'])
    expect(await read('assets/scripts/shared.zvss')).toBe(fileDefault('script.zvss'))
    expect(fileDefault('script.zvss')!.split('\n').slice(0, 9)).toEqual([
      '// Called when scene is ready',
      'onStart(){',
      '',
      '},',
      '',
      '// Called when scene is unmounted',
      'onExit(){',
      '',
      '},',
    ])

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await useProjectFilesStore().createChapterFile(['assets', 'chapters', 'intro.zvcp'])).toBe(false)
    warn.mockRestore()
    expect(JSON.parse((await read('assets/chapters/intro.zvcp'))!).id).toBe(chapter.id)

    expect(useFileIndexStore().fileMetas.map((m) => [m.path, m.type])).toEqual([
      ['assets/characters/Hero!.zvch', 'character'],
      ['assets/characters/Old Man.zvch', 'character'],
      ['assets/characters/Old Man!.zvch', 'character'],
      ['assets/characters/two  spaces.zvch', 'character'],
      ['assets/scenes/Main Menu.zvsc', 'scene'],
      ['assets/chapters/intro.zvcp', 'chapter'],
      ['assets/scenes/World.zv3d', 'scene3d'],
      ['assets/scripts/shared.zvss', 'sceneScript'],
    ])
  })

  test('duplicating a file twice gives "<base> copy" and then "<base> copy 2", each indexed', async () => {
    const { store, read } = await openWith(makeFixture(), { 'project.json': '{}', 'assets/scenes/intro.zvsc': '{"name":"intro"}' })
    expect(await useProjectFilesStore().duplicateFile(entry('assets/scenes/intro.zvsc'))).toBe('intro copy.zvsc')
    expect(await useProjectFilesStore().duplicateFile(['assets', 'scenes', 'intro.zvsc'])).toBe('intro copy 2.zvsc')
    expect(await read('assets/scenes/intro copy 2.zvsc')).toBe('{"name":"intro"}')
    expect(useFileIndexStore().fileMetas.map((m) => m.path).sort()).toEqual([
      'assets/scenes/intro copy 2.zvsc',
      'assets/scenes/intro copy.zvsc',
      'assets/scenes/intro.zvsc',
    ])
  })

  test('renaming a folder moves every index entry below it and keeps their ids', async () => {
    const { store, read } = await openWith(makeFixture(), {
      'project.json': '{}',
      'assets/images/a.png': 'A',
      'assets/images/ui/b.png': 'B',
      'assets/images2/c.png': 'C',
    })
    const idsBefore = Object.fromEntries(useFileIndexStore().fileMetas.map((m) => [m.path, m.id]))
    await useProjectFilesStore().readDir(['assets', 'images', 'ui'])
    expect(await useProjectFilesStore().renameEntry(entry('assets/images', 'directory'), 'pictures')).toBe(true)
    expect(useFileIndexStore().fileMetas.map((m) => [m.path, m.id]).sort()).toEqual(
      [
        ['assets/pictures/a.png', idsBefore['assets/images/a.png']],
        ['assets/pictures/ui/b.png', idsBefore['assets/images/ui/b.png']],
        ['assets/images2/c.png', idsBefore['assets/images2/c.png']],
      ].sort(),
    )
    expect(useFileIndexStore().fileMetas.find((m) => m.path === 'assets/pictures/ui/b.png')!.containingPath).toEqual(['assets', 'pictures', 'ui'])
    expect(useEditorStore().currentPath).toEqual(['assets', 'pictures', 'ui'])
    const stored = JSON.parse((await read('file-metas.json'))!).assets
    expect(stored[idsBefore['assets/images/a.png']].path).toBe('assets/pictures/a.png')

    expect(await useProjectFilesStore().renameEntry(entry('assets/pictures/a.png'), 'a.webp')).toBe(true)
    expect(useFileIndexStore().getFileMeta('assets/pictures/a.webp')).toMatchObject({ id: idsBefore['assets/images/a.png'], type: 'image', extension: 'webp', name: 'a' })
  })

  test('files in the project root are never indexed', async () => {
    const { store } = await openWith(makeFixture(), {
      'project.json': '{}',
      'notes.txt': 'root',
      'other/thing.png': 'x',
      'assets/a.png': 'A',
    })
    expect(useFileIndexStore().fileMetas.map((m) => m.path)).toEqual(['assets/a.png'])
    await useProjectFilesStore().readDir([])
    await useProjectFilesStore().readDir(['other'])
    await useProjectFilesStore().createFile([], 'readme.md', '# hi')
    await useFileIndexStore().rebuildFileMetas()
    await useProjectFilesStore().readDir([])
    expect(useProjectFilesStore().directoryEntries.map((e) => e.name)).toContain('readme.md')
    expect(useFileIndexStore().fileMetas.map((m) => m.path)).toEqual(['assets/a.png'])
  })

  test('listing a folder indexes files that arrived by other means; deleting drops entries at and below the path', async () => {
    const fx = makeFixture()
    const { store, id } = await openWith(fx, { 'project.json': '{}', 'assets/images/a.png': 'A' })
    await fx.put(id, ['assets', 'images', 'dropped in.png'], 'D')
    await fx.put(id, ['assets', 'images', 'ui', 'b.png'], 'B')
    await fx.put(id, ['assets', 'images2', 'c.png'], 'C')
    const listed = await useProjectFilesStore().readDir(['assets', 'images'])
    expect(listed.find((e) => e.name === 'dropped in.png')!.meta).toMatchObject({ type: 'image', path: 'assets/images/dropped in.png' })
    expect(useFileIndexStore().getFileMeta(['assets', 'images', 'ui', 'b.png'])).toBeUndefined()
    await useProjectFilesStore().readDir(['assets', 'images', 'ui'])
    await useProjectFilesStore().readDir(['assets', 'images2'])
    expect(useFileIndexStore().fileMetas).toHaveLength(4)

    expect(await useProjectFilesStore().deleteEntries([entry('assets/images', 'directory')])).toBe(true)
    expect(useFileIndexStore().fileMetas.map((m) => m.path)).toEqual(['assets/images2/c.png'])
    expect(await fx.backend.readDir(['assets', 'images'])).toEqual([])
  })

  test('moving takes files only, keeps their index ids and never overwrites a file in the target', async () => {
    const { store, read } = await openWith(makeFixture(), {
      'project.json': '{}',
      'assets/a.png': 'A',
      'assets/b.png': 'B',
      'assets/sub/x.txt': 'X',
      'assets/target/b.png': 'OLD',
    })
    const idA = useFileIndexStore().getFileMeta('assets/a.png')!.id
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    // the clash is reported, not passed over as a success
    expect(await useProjectFilesStore().moveEntries([entry('assets/a.png'), entry('assets/b.png'), entry('assets/sub', 'directory')], ['assets', 'target'])).toBe(false)
    warn.mockRestore()
    expect(await read('assets/target/a.png')).toBe('A')
    expect(await read('assets/a.png')).toBeNull()
    expect(await read('assets/target/b.png')).toBe('OLD')
    expect(await read('assets/b.png')).toBe('B')
    expect(await read('assets/sub/x.txt')).toBe('X')
    expect(useFileIndexStore().getFileMeta('assets/target/a.png')!.id).toBe(idA)
    expect(useFileIndexStore().getFilesOfType('image').map((m) => m.path).sort()).toEqual(['assets/b.png', 'assets/target/a.png', 'assets/target/b.png'])
  })

  test('styles and variables are written at once and undo in their own histories', async () => {
    const { store, read } = await openWith(makeFixture(), {
      'project.json': '{}',
      'styles.json': JSON.stringify([{ key: 'base', css: [] }, { key: 'link', css: ['color: red'] }]),
      'variables.json': JSON.stringify({ score: 1, name: 'Ann', done: false }),
    })
    const keys = () => useStylesStore().styles.map((s) => s.key)
    await useStylesStore().setStyle({ key: 'strong', css: ['font-weight: 800'] })
    await useStylesStore().setStyle({ key: 'base', css: ['color: white'] })
    expect(keys()).toEqual(['base', 'link', 'strong'])
    await useStylesStore().removeStyle('link')
    expect(JSON.parse((await read('styles.json'))!).map((s: { key: string }) => s.key)).toEqual(['base', 'strong'])

    await useStylesStore().undoStyle()
    expect(keys()).toEqual(['base', 'link', 'strong'])
    await useStylesStore().undoStyle()
    expect(useStylesStore().styles[0].css).toEqual([])
    await useStylesStore().redoStyle()
    expect(useStylesStore().styles[0].css).toEqual(['color: white'])
    expect(JSON.parse((await read('styles.json'))!)[0].css).toEqual(['color: white'])

    await useStylesStore().setStyle({ key: 'draft', css: [] }, false)
    expect(keys()).toContain('draft')
    expect(await read('styles.json')).not.toContain('draft')
    await useStylesStore().undoStyle()
    expect(useStylesStore().styles[0].css).toEqual([])

    await useVariablesStore().removeVariable('name')
    await useVariablesStore().setVariable('score', 10)
    expect(JSON.parse((await read('variables.json'))!)).toEqual({ score: 10, done: false })
    await useVariablesStore().undoVariable()
    await useVariablesStore().undoVariable()
    expect(Object.entries(useVariablesStore().variables)).toEqual([['score', 1], ['name', 'Ann'], ['done', false]])
    expect(await read('variables.json')).toBe(JSON.stringify({ score: 1, name: 'Ann', done: false }, null, 2))
    expect(useVariablesStore().canUndoVariable).toBe(false)
    expect(useVariablesStore().canRedoVariable).toBe(true)

    for (let i = 0; i < 105; i++) await useVariablesStore().setVariable('n', i)
    let undone = 0
    while (await useVariablesStore().undoVariable()) undone++
    expect(undone).toBe(100)
    expect(useVariablesStore().variables.n).toBe(4)
  })

  test('closing empties the project state and forgets the session', async () => {
    const fx = makeFixture()
    const { store } = await openWith(fx, {
      'project.json': '{"name":"Tale"}',
      'styles.json': '[{"key":"base","css":[]}]',
      'assets/fonts/Mulish-400.woff2': new Uint8Array([0, 1, 0, 0]),
    })
    useEditorStore().openFilesAndWindows.push({ id: 'w', path: ['assets'], extension: '', editorType: 'other', singleton: true, order: 1, openPosition: 0 })
    const [font] = useFileIndexStore().projectFonts
    expect(font.family).toBe('Mulish-400')
    const revoke = vi.spyOn(fx.backend, 'revokeFileUrl')
    await store.closeProject()
    expect(store.projectLoaded).toBe(false)
    expect([useStylesStore().styles, useVariablesStore().variables, useFileIndexStore().fileMetas, useEditorStore().openFilesAndWindows]).toEqual([[], {}, [], []])
    expect(store.activeBackend).toBeNull()
    expect(useFileIndexStore().projectFonts).toEqual([])
    expect(revoke).toHaveBeenCalledWith(font.url)
    expect(await fx.newBackend().restoreSession()).toBe(false)
    await expect(store.readProjectSettings('name', '')).rejects.toThrow('No project open')
  })
})

test('fonts get their family name in the index; the store keeps one URL per family in step with the index', async () => {
  const fx = memoryFixture()
  const metas = {
    version: 1,
    assets: { f1: { path: 'assets/fonts/Lora-700italic.ttf', type: 'font', copyToBuild: true, props: {} } },
  }
  const { store, read, id } = await openWith(fx, {
    'project.json': '{}',
    'file-metas.json': JSON.stringify(metas),
    'assets/fonts/Lora-700italic.ttf': new Uint8Array([1]),
  })
  expect(useFileIndexStore().getFileMeta('assets/fonts/Lora-700italic.ttf')!.props).toEqual({ fontFamily: 'Lora-700italic' })
  expect(JSON.parse((await read('file-metas.json'))!).assets.f1.props.fontFamily).toBe('Lora-700italic')
  const index = useFileIndexStore()
  const first = index.projectFonts
  expect(first.map((f) => [f.family, f.path])).toEqual([['Lora-700italic', 'assets/fonts/Lora-700italic.ttf']])
  expect(first[0].url).toMatch(/^blob:/)

  // Loading again reads nothing new; a second file of the same family adds nothing; a new family is added.
  const getUrl = vi.spyOn(fx.backend, 'getFileUrl')
  await index.loadFonts()
  expect(getUrl).not.toHaveBeenCalled()
  await fx.put(id, ['assets', 'fonts', 'Serif.otf'], new Uint8Array([2]))
  await index.replaceFileMetas([
    ...index.fileMetas,
    describeMeta('f2', { path: 'assets/fonts/Copy.ttf', type: 'font', copyToBuild: true, props: { fontFamily: 'Lora-700italic' } }),
  ])
  await index.addFileMeta(['assets', 'fonts', 'Serif.otf'])
  expect(index.projectFonts.map((f) => f.family)).toEqual(['Lora-700italic', 'Serif'])
  expect(index.projectFonts[0]).toEqual(first[0])
  expect(getUrl.mock.calls).toEqual([[['assets', 'fonts', 'Serif.otf']]])

  // A font gone from the index loses its entry and its URL is released.
  const revoke = vi.spyOn(fx.backend, 'revokeFileUrl')
  await index.replaceFileMetas(index.fileMetas.filter((m) => m.path !== 'assets/fonts/Serif.otf'))
  await index.loadFonts()
  expect(index.projectFonts.map((f) => f.family)).toEqual(['Lora-700italic'])
  expect(revoke).toHaveBeenCalledTimes(1)
  await store.closeProject()
})

test('name, id and the workspace survive a reload; resuming reads index, styles, variables and modules from the folder', async () => {
  const fx = memoryFixture()
  const first = await openWith(fx, {
    'project.json': '{"name":"Tale","id":"1234abcd","modules.3d":true}',
    'styles.json': '[{"key":"base","css":[]}]',
    'variables.json': '{"x":1}',
    'assets/a.png': 'A',
  })
  persistProjectStore(first.store)
  persistEditorStore(useEditorStore())
  useEditorStore().fileManagerHeight = 300
  useEditorStore().currentPath = ['assets', 'images']
  first.store.$patch({ projectName: 'Tale' })
  expect(Object.keys(JSON.parse(localStorage.getItem('project')!)).sort()).toEqual(['projectID', 'projectName'])
  expect(Object.keys(JSON.parse(localStorage.getItem('editor')!)).sort()).toEqual([...PERSISTED_EDITOR_FIELDS].sort())
  await fx.backend.saveSession()
  // Changed on disk while the editor was away: the folder wins over anything held from before.
  await fx.put(first.id, ['variables.json'], '{"x":2}')
  await fx.put(first.id, ['styles.json'], '[{"key":"base","css":["color: red"]}]')

  setActivePinia(createPinia())
  const store = useProjectStore()
  persistProjectStore(store)
  persistEditorStore(useEditorStore())
  expect([store.projectName, store.projectID, useEditorStore().fileManagerHeight, useEditorStore().currentPath]).toEqual(['Tale', '1234abcd', 300, ['assets', 'images']])
  expect(useEditorStore().isAnimationWindowOpen).toBe(false)
  expect(useEditorStore().animationWindowHeight).toBe(280)

  const backend = fx.newBackend()
  expect(await backend.restoreSession()).toBe(true)
  await store.resumeProject(backend)
  expect(store.projectLoaded).toBe(true)
  expect(store.modules).toEqual({ narrative: true, '3d': true, visualScripting: false, spine: false })
  expect(useFileIndexStore().fileMetas.map((m) => m.path)).toEqual(['assets/a.png'])
  expect(useStylesStore().styles).toEqual([{ key: 'base', css: ['color: red'] }])
  expect(useVariablesStore().variables).toEqual({ x: 2 })
  await store.closeProject()
})

test('workspace state kept with the project state by earlier versions moves to the workspace once', () => {
  const windows = [{ id: 'w1', path: ['assets', 'a.zvcp'], extension: 'zvcp', editorType: 'chapter', singleton: false, order: 1, openPosition: 0 }]
  localStorage.setItem('project', JSON.stringify({ projectName: 'Tale', projectID: 'abcd', openFilesAndWindows: windows, fileManagerHeight: 320, styles: [] }))
  localStorage.setItem('editor', JSON.stringify({ showBuildPanel: true }))
  const workspace = useEditorStore()
  persistEditorStore(workspace)
  expect(workspace.openFilesAndWindows).toEqual(windows)
  expect([workspace.fileManagerHeight, workspace.showBuildPanel]).toEqual([320, true])
  // A second start does not carry over again what the workspace has since changed.
  workspace.openFilesAndWindows = []
  setActivePinia(createPinia())
  persistEditorStore(useEditorStore())
  expect(useEditorStore().openFilesAndWindows).toEqual([])
})

test('overlapping index writes end with the complete index, even when an earlier write is slower', async () => {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  await fx.put(id, ['project.json'], '{}')
  await fx.put(id, ['file-metas.json'], JSON.stringify({ version: 1, assets: {} }))
  const store = useProjectStore()
  expect(await store.openProject(id, fx.backend)).toBe(true)
  await fx.put(id, ['assets', 'one', 'a.png'], 'A')
  await fx.put(id, ['assets', 'two', 'b.png'], 'B')

  const write = fx.backend.writeFile.bind(fx.backend)
  let first = true
  fx.backend.writeFile = async (path, data) => {
    if (path[0] === 'file-metas.json' && first) {
      first = false
      await new Promise((r) => setTimeout(r, 30))
    }
    return write(path, data)
  }
  await Promise.all([useProjectFilesStore().readDir(['assets', 'one']), useProjectFilesStore().readDir(['assets', 'two'])])
  const stored = JSON.parse((await fx.read(id, ['file-metas.json']))!)
  expect(Object.values(stored.assets).map((m) => (m as { path: string }).path).sort()).toEqual(['assets/one/a.png', 'assets/two/b.png'])
})
