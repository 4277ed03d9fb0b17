// What the project registries of the backends agree on, run against private storage (in memory) and
// the desktop backend (over a fake host). The file operations have their own table, the backend contract.

import JSZip from 'jszip'
import { describe, expect, test, vi } from 'vitest'
import { desktopFixture, memoryFixture, type BackendFixture } from './testing/backendFixtures'

const fixtures: [string, () => BackendFixture][] = [
  ['private storage (in memory)', memoryFixture],
  ['desktop (fake host)', desktopFixture],
]

async function openFresh(fx: BackendFixture, name = 'Tale'): Promise<string> {
  const id = await fx.makeProjectFolder(name)
  expect(await fx.backend.openProject(id)).toBe(true)
  return id
}

async function zipOf(files: Record<string, string>): Promise<Uint8Array> {
  const zip = new JSZip()
  for (const [name, text] of Object.entries(files)) zip.file(name, text, { createFolders: false })
  return zip.generateAsync({ type: 'uint8array' })
}

describe.each(fixtures)('%s', (_label, makeFixture) => {
  test('a project archive is written into the new folder only; hostile entry names are skipped', async () => {
    const fx = makeFixture()
    if (fx.backend.kind === 'desktop') await fx.answerPicker('author')
    const before = fx.allFiles()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const zip = await zipOf({
      'project.json': JSON.stringify({ name: 'Template', id: 'old', created: 1234, 'display.width': 800 }),
      'assets/chapters/one.zvcp': '{}',
      '../escape.txt': 'x',
      'assets/../../escape2.txt': 'x',
      '/absolute.txt': 'x',
      'C:/drive.txt': 'x',
      'assets\\back.txt': 'x',
      'assets/./dot.txt': 'x',
      'assets//empty.txt': 'x',
    })
    expect(await fx.backend.createProjectFromZip('Saga', zip)).toBe(true)
    expect(fx.backend.isOpen()).toBe(true)
    const added = fx.allFiles().filter((f) => !before.includes(f))
    const folder = fx.backend.kind === 'desktop' ? 'home/author/Saga/' : 'projects/Saga/'
    expect(added.sort()).toEqual([`${folder}assets/chapters/one.zvcp`, `${folder}project.json`])
    expect(warn).toHaveBeenCalledTimes(7)
    warn.mockRestore()

    const settings = (await fx.backend.readFile<Record<string, unknown>>(['project.json']))!
    expect(settings.name).toBe('Saga')
    expect(settings.created).toBe(1234)
    expect(settings['display.width']).toBe(800)
    expect(settings.id).toMatch(/^[0-9a-f]{8}$/)
  })

  test("a project archive's folder entries become folders, so an empty standard folder is there too", async () => {
    const fx = makeFixture()
    if (fx.backend.kind === 'desktop') await fx.answerPicker('author')
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const zip = new JSZip()
    zip.folder('assets/audio/music')
    zip.folder('../outside')
    zip.file('project.json', '{}')
    expect(await fx.backend.createProjectFromZip('Folders', await zip.generateAsync({ type: 'uint8array' }))).toBe(true)
    expect(warn).toHaveBeenCalledTimes(1)
    warn.mockRestore()
    const names = async (path: string[]) => (await fx.backend.readDir(path)).map((e) => `${e.name}:${e.kind}`)
    expect(await names(['assets', 'audio'])).toEqual(['music:directory'])
    expect(await names(['assets', 'audio', 'music'])).toEqual([])
  })

  test('an exported project comes back with its empty folders', async () => {
    const fx = makeFixture()
    await openFresh(fx, 'Roundtrip')
    await fx.backend.createFolder(['assets', 'kit', 'empty'])
    await fx.backend.writeFile(['assets', 'kit', 'note.txt'], 'n')
    const archive = await fx.backend.projectArchive()
    if (fx.backend.kind === 'desktop') await fx.answerPicker('author')
    expect(await fx.backend.createProjectFromZip('Back', archive)).toBe(true)
    const names = async (path: string[]) => (await fx.backend.readDir(path)).map((e) => `${e.name}:${e.kind}`).sort()
    expect(await names(['assets', 'kit'])).toEqual(['empty:directory', 'note.txt:file'])
  })

  test('creating a project never writes into an existing folder of that name', async () => {
    const fx = makeFixture()
    const id = await fx.makeProjectFolder('Taken')
    await fx.put(id, ['project.json'], '{"name":"Mine"}')
    if (fx.backend.kind === 'desktop') await fx.answerPicker('author')
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await fx.backend.createProject('Taken')).toBe(false)
    errors.mockRestore()
    expect(await fx.read(id, ['project.json'])).toBe('{"name":"Mine"}')
  })

  test('renaming a project changes only its name; the folder and list id stay', async () => {
    const fx = makeFixture()
    const id = await fx.makeProjectFolder('Folder')
    await fx.put(id, ['project.json'], JSON.stringify({ name: 'Old', id: 'abcd1234', 'display.width': 640 }))
    if (fx.backend.kind === 'desktop') {
      expect(await fx.backend.openProject(id)).toBe(true)
      await fx.backend.saveSession()
    }
    expect(await fx.backend.renameProject(id, 'New Name')).toBe(true)
    expect(JSON.parse((await fx.read(id, ['project.json']))!)).toEqual({ name: 'New Name', id: 'abcd1234', 'display.width': 640 })
    const listed = (await fx.backend.listProjects()).find((p) => p.id === id)
    expect(listed).toMatchObject({ id, name: 'New Name' })
  })

  test('a project.json that does not parse is not replaced by a rename', async () => {
    const fx = makeFixture()
    const id = await fx.makeProjectFolder('Broken')
    await fx.put(id, ['project.json'], '{ broken')
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await fx.backend.renameProject(id, 'X')).toBe(false)
    expect(errors.mock.calls[0][0]).toBe('Rename project failed:')
    errors.mockRestore()
    expect(await fx.read(id, ['project.json'])).toBe('{ broken')
  })
})

test('deleting a private-storage project removes its folder; deleting a desktop project only forgets it', async () => {
  const mem = memoryFixture()
  const id = await mem.makeProjectFolder('Gone')
  await mem.put(id, ['project.json'], '{}')
  await mem.backend.deleteProject(id)
  expect(mem.allFiles()).toEqual([])
  expect(await mem.backend.listProjects()).toEqual([])

  const desk = desktopFixture()
  const path = await desk.makeProjectFolder('Kept')
  await desk.put(path, ['project.json'], '{}')
  await desk.backend.openProject(path)
  await desk.backend.saveSession()
  expect((await desk.backend.listProjects()).map((p) => p.id)).toEqual([path])
  await desk.backend.deleteProject(path)
  expect(await desk.backend.listProjects()).toEqual([])
  expect(desk.allFiles()).toEqual(['home/author/Kept/project.json'])
})

test('new projects: the desktop writes indented files, browser storage compact ones, in the same layout', async () => {
  const desk = desktopFixture()
  await desk.answerPicker('author')
  expect(await desk.backend.createProject('Tale')).toBe(true)
  const mem = memoryFixture()
  expect(await mem.backend.createProject('Tale')).toBe(true)

  const folders = (files: string[], prefix: string) => files.map((f) => f.slice(prefix.length)).sort()
  expect(folders(desk.allFiles(), 'home/author/Tale/')).toEqual(['assets/chapters/first_chapter.zvcp', 'project.json', 'styles.json'])
  expect(folders(mem.allFiles(), 'projects/Tale/')).toEqual(['assets/chapters/first_chapter.zvcp', 'project.json', 'styles.json'])
  for (const sub of ['sfx', 'music', 'ambient', 'voice']) {
    expect(desk.bridge.nodes.get(`/home/author/Tale/assets/audio/${sub}`)?.kind).toBe('dir')
    expect(await mem.backend.readDir(['assets', 'audio', sub])).toEqual([])
  }
  expect((await mem.backend.readDir(['assets'])).map((e) => e.name).sort()).toEqual(['audio', 'chapters', 'characters', 'images', 'scenes'])

  const deskProject = (await desk.read('/home/author/Tale', ['project.json']))!
  expect(deskProject).toContain('\n  "name": "Tale"')
  expect(Object.keys(JSON.parse(deskProject))).toEqual(['name', 'id', 'created'])
  const deskChapter = JSON.parse((await desk.read('/home/author/Tale', ['assets', 'chapters', 'first_chapter.zvcp']))!)
  expect(deskChapter).toEqual({
    id: 'first_chapter',
    name: 'First chapter',
    description: '',
    nodes: [{ id: 'start', x: 0, y: 0, isStartNode: true, content: 'This is the beginning', brokenLinks: [] }],
    tags: [],
  })

  const memProject = (await mem.read('Tale', ['project.json']))!
  expect(memProject).not.toContain('\n')
  expect(JSON.parse(memProject)['build.splashScreens']).toEqual([{ builtin: 'zarvok', autoAdvanceSeconds: 4 }])
  const memChapter = (await mem.read('Tale', ['assets', 'chapters', 'first_chapter.zvcp']))!
  expect(memChapter).not.toContain('\n')
  expect(JSON.parse(memChapter)).toMatchObject({ name: 'First chapter', id: '', tags: [] })
  const styles = JSON.parse((await mem.read('Tale', ['styles.json']))!)
  expect(styles.map((s: { key: string }) => s.key)).toEqual(['base', 'link'])
  expect(await desk.read('/home/author/Tale', ['styles.json'])).toBe(JSON.stringify(styles, null, 2))
})
