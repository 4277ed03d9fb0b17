import JSZip from 'jszip'
import { afterEach, describe, expect, test, vi } from 'vitest'
import { MemoryHandleStore } from './handleStore'
import { MemoryDirectoryHandle } from './memoryHandles'
import { MemoryProjectBackend } from './memoryBackend'
import { FolderAccessBackend, LAST_FOLDER_KEY } from './folderAccessBackend'
import { MemoryStorage } from './testing/memoryStorage'

const offered: { data: Blob | Uint8Array; name: string }[] = []
vi.mock('@/kit/download/offerDownload', () => ({
  offerDownload: (data: Blob | Uint8Array, name: string) => offered.push({ data, name }),
}))

afterEach(() => {
  offered.length = 0
  vi.restoreAllMocks()
})

async function write(dir: MemoryDirectoryHandle, path: string[], text: string): Promise<void> {
  let d = dir
  for (const name of path.slice(0, -1)) d = await d.getDirectoryHandle(name, { create: true })
  const f = await d.getFileHandle(path[path.length - 1], { create: true })
  const w = await f.createWritable()
  await w.write(text)
  await w.close()
}

describe('private storage', () => {
  test('the last opened project comes back in a new session; a refused or vanished one is forgotten', async () => {
    const first = new MemoryProjectBackend()
    expect(await first.createProject('Tale')).toBe(true)
    await first.saveSession()

    const second = new MemoryProjectBackend(first.storage, first.remembered)
    expect(await second.restoreSession()).toBe(true)
    expect(await second.readFile(['project.json'])).toMatchObject({ name: 'Tale' })

    first.projectFolder('Tale')!.permission = 'denied'
    expect(await new MemoryProjectBackend(first.storage, first.remembered).restoreSession()).toBe(false)
    expect(first.remembered.projectHandle).toBeNull()

    first.projectFolder('Tale')!.permission = undefined
    await second.saveSession()
    await first.deleteProject('Tale')
    expect(await new MemoryProjectBackend(first.storage, first.remembered).restoreSession()).toBe(false)
  })

  test('projects are listed newest first with names, icons and descriptions from project.json', async () => {
    const backend = new MemoryProjectBackend()
    const projects = await backend.storage.getDirectoryHandle('projects', { create: true })
    await write(projects, ['old', 'project.json'], JSON.stringify({ name: 'Old One', description: 'first' }))
    await new Promise((r) => setTimeout(r, 5))
    await write(projects, ['new', 'project.json'], JSON.stringify({ name: '', 'project.icon': 'assets/i.png' }))
    await projects.getDirectoryHandle('bare', { create: true })
    await write(projects, ['stray.txt'], 'not a project')
    await new Promise((r) => setTimeout(r, 5))

    const list = await backend.listProjects()
    expect(list.map((p) => [p.id, p.name, p.icon, p.description])).toEqual([
      ['bare', 'bare', undefined, undefined],
      ['new', 'new', 'assets/i.png', undefined],
      ['old', 'Old One', undefined, 'first'],
    ])
  })

  test('renaming a project without project.json starts one from name, id and creation time', async () => {
    const backend = new MemoryProjectBackend()
    await (await backend.storage.getDirectoryHandle('projects', { create: true })).getDirectoryHandle('bare', { create: true })
    expect(await backend.renameProject('bare', 'Named')).toBe(true)
    await backend.openProject('bare')
    const settings = (await backend.readFile<Record<string, unknown>>(['project.json']))!
    expect(Object.keys(settings)).toEqual(['name', 'id', 'created'])
    expect(settings.name).toBe('Named')
  })

  test('downloads: the project root in a selection means the whole project; one file goes as it is', async () => {
    const backend = new MemoryProjectBackend()
    await backend.createProject('Tale')
    await backend.writeFile(['assets', 'images', 'a.png'], 'A')
    await backend.writeFile(['assets', 'images', 'more', 'b.txt'], 'B')

    await backend.downloadFiles([])
    expect(offered).toEqual([])

    await backend.downloadFiles([['assets', 'images', 'a.png'], []], 'Tale', 'zarvok')
    expect(offered[0].name).toBe('Tale.zarvok')
    const whole = await JSZip.loadAsync(offered[0].data)
    expect(Object.keys(whole.files).filter((n) => !whole.files[n].dir)).toContain('assets/chapters/first_chapter.zvcp')

    await backend.downloadFiles([['assets', 'images', 'a.png']])
    expect(offered[1].name).toBe('a.png')

    await backend.downloadFiles([['assets', 'images', 'a.png'], ['assets', 'images', 'more']])
    expect(offered[2].name).toBe('download.zip')
    const picked = await JSZip.loadAsync(offered[2].data)
    expect(Object.keys(picked.files).filter((n) => !picked.files[n].dir).sort()).toEqual(['a.png', 'more/b.txt'])
  })
})

describe('device folders', () => {
  function setup() {
    const disk = new MemoryDirectoryHandle('home')
    const handles = new MemoryHandleStore()
    const storage = new MemoryStorage()
    const answers: (MemoryDirectoryHandle | null)[] = []
    const make = () =>
      new FolderAccessBackend({
        handles,
        storage,
        pickDirectory: async () => answers.shift()?.asHandle() ?? null,
      })
    return { disk, handles, storage, answers, make }
  }

  test('a picked folder is remembered under a short id with the name from its project.json, once', async () => {
    const { disk, handles, answers, make } = setup()
    const folder = await disk.getDirectoryHandle('my-folder', { create: true })
    await write(folder, ['project.json'], JSON.stringify({ name: 'Saga' }))
    const backend = make()
    answers.push(folder, folder)
    expect(await backend.openProject()).toBe(true)
    expect(await backend.openProject('not-remembered')).toBe(true)
    const records = await handles.listFolders()
    expect(records).toHaveLength(1)
    expect(records[0].id).toMatch(/^[0-9a-f]{8}$/)
    expect(records[0].name).toBe('Saga')
    expect(await backend.listProjects()).toMatchObject([{ id: records[0].id, name: 'Saga', source: 'device' }])
  })

  test('the last folder restores in a new session; without permission it stays listed but does not open', async () => {
    const { disk, storage, answers, make } = setup()
    const parent = await disk.getDirectoryHandle('games', { create: true })
    answers.push(parent)
    const backend = make()
    expect(await backend.createProject('Tale')).toBe(true)
    const id = storage.getItem(LAST_FOLDER_KEY)!
    expect(id).toMatch(/^[0-9a-f]{8}$/)
    expect(await backend.readFile(['styles.json'])).toHaveLength(2)

    const again = make()
    expect(await again.restoreSession()).toBe(true)
    expect(again.folderName()).toBe('Tale')

    ;(await parent.getDirectoryHandle('Tale')).permission = 'denied'
    expect(await make().restoreSession()).toBe(false)
    expect(await make().openProject(id)).toBe(false)
    expect(await make().listProjects()).toEqual([{ id, name: 'Tale', modified: 0, source: 'device' }])
  })

  test('deleting forgets the folder but leaves its files; renaming renames the record too', async () => {
    const { disk, handles, answers, make } = setup()
    const folder = await disk.getDirectoryHandle('tale', { create: true })
    await write(folder, ['project.json'], JSON.stringify({ name: 'Tale' }))
    answers.push(folder)
    const backend = make()
    await backend.openProject()
    const [{ id }] = await handles.listFolders()
    expect(await backend.renameProject(id, 'Epic')).toBe(true)
    expect((await handles.getFolder(id))!.name).toBe('Epic')
    expect(await backend.readFile(['project.json'])).toEqual({ name: 'Epic' })
    await backend.deleteProject(id)
    expect(await handles.listFolders()).toEqual([])
    expect(folder.children.has('project.json')).toBe(true)
  })
})
