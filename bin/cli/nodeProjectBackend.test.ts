import { afterEach, describe, expect, test, vi } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { NodeProjectBackend, writeFileAtomic } from './nodeProjectBackend'
import { writeFixture } from './fixtureOnDisk'
import { backendContract, type ContractSubject } from '../../editor/src/project/backends/testing/backendContract'

let dirs: string[] = []
afterEach(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
  dirs = []
})

function project(files: Record<string, string> = {}) {
  const dir = writeFixture({ 'project.json': { name: 'Disk Game' }, ...files })
  dirs.push(dir)
  return { dir, backend: new NodeProjectBackend(dir) }
}

describe('backend contract on the local disk', () => {
  let n = 0
  const subject: ContractSubject = {
    async open() {
      const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-contract-'))
      dirs.push(parent)
      const dir = path.join(parent, `p${++n}`)
      fs.mkdirSync(dir)
      const backend = new NodeProjectBackend()
      expect(await backend.openProject(dir)).toBe(true)
      return backend
    },
    closed: () => new NodeProjectBackend(),
  }
  test.each(backendContract.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    await c.run(subject)
  })
})

describe('file-system backend', () => {
  test('writes atomically, creating folders, JSON indented by two spaces; no temporary file is left', async () => {
    const { dir, backend } = project()
    await backend.writeFile(['assets', 'new', 'data.json'], { a: [1] })
    await backend.writeFile(['assets', 'new', 'raw.bin'], new Uint8Array([1, 2]))
    await backend.writeFile(['assets', 'new', 'data.json'], { a: [2] })
    expect(fs.readFileSync(path.join(dir, 'assets/new/data.json'), 'utf8')).toBe('{\n  "a": [\n    2\n  ]\n}')
    expect(fs.readdirSync(path.join(dir, 'assets/new')).sort()).toEqual(['data.json', 'raw.bin'])
    const listing = await backend.readDir(['assets', 'new'])
    expect(listing.map((e) => [e.id, e.kind, e.size])).toEqual(
      expect.arrayContaining([
        ['assets/new/data.json', 'file', fs.statSync(path.join(dir, 'assets/new/data.json')).size],
        ['assets/new/raw.bin', 'file', 2],
      ]),
    )
  })

  test('a failed write leaves the old content and no temporary file', async () => {
    const { dir, backend } = project({ 'assets/keep.txt': 'old' })
    const spy = vi.spyOn(fs.promises, 'rename').mockRejectedValueOnce(new Error('disk full'))
    await expect(backend.writeFile(['assets', 'keep.txt'], 'new')).rejects.toMatchObject({ name: 'BackendError', code: 'io', path: 'assets/keep.txt' })
    spy.mockRestore()
    expect(fs.readFileSync(path.join(dir, 'assets/keep.txt'), 'utf8')).toBe('old')
    expect(fs.readdirSync(path.join(dir, 'assets'))).toEqual(['keep.txt'])
  })

  test('opens only existing folders; without one open, file operations refuse', async () => {
    const backend = new NodeProjectBackend()
    expect(backend.isOpen()).toBe(false)
    await expect(backend.writeFile(['x'], 'x')).rejects.toThrow('No project open')
    expect(await backend.openProject(path.join(os.tmpdir(), 'zarvok-no-such-folder'))).toBe(false)
    const { dir } = project()
    expect(await backend.openProject(dir)).toBe(true)
    expect(backend.folderName()).toBe(path.basename(dir))
    expect((await backend.listProjects())[0]).toMatchObject({ name: 'Disk Game', path: dir })
    expect(await backend.renameProject(dir, 'Renamed')).toBe(true)
    expect(JSON.parse(fs.readFileSync(path.join(dir, 'project.json'), 'utf8'))).toEqual({ name: 'Renamed' })
  })
})

test('opening a project removes what killed atomic writes left behind, and nothing else', async () => {
  const { dir } = project({
    '.project.json.0a1b2c3d.zarvok-tmp': 'half',
    'assets/.bg.png.deadbeef.zarvok-tmp': 'half',
    '.fresh.json.01234567.zarvok-tmp': 'being written',
    '.notes.txt.tmp': 'mine',
    '.a.0123456g.zarvok-tmp': 'mine',
    'notes.zarvok-tmp': 'mine',
  })
  const old = new Date(Date.now() - 10 * 60_000)
  for (const name of ['.project.json.0a1b2c3d.zarvok-tmp', 'assets/.bg.png.deadbeef.zarvok-tmp', '.notes.txt.tmp', '.a.0123456g.zarvok-tmp', 'notes.zarvok-tmp']) {
    fs.utimesSync(path.join(dir, name), old, old)
  }
  // Linked from the project, not in it.
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-outside-'))
  dirs.push(outside)
  fs.writeFileSync(path.join(outside, '.x.01234567.zarvok-tmp'), 'x')
  fs.utimesSync(path.join(outside, '.x.01234567.zarvok-tmp'), old, old)
  fs.symlinkSync(outside, path.join(dir, 'linked'))

  expect(await new NodeProjectBackend().openProject(dir)).toBe(true)
  expect(fs.readdirSync(dir).sort()).toEqual(['.a.0123456g.zarvok-tmp', '.fresh.json.01234567.zarvok-tmp', '.notes.txt.tmp', 'assets', 'linked', 'notes.zarvok-tmp', 'project.json'])
  expect(fs.readdirSync(path.join(dir, 'assets'))).toEqual([])
  expect(fs.existsSync(path.join(outside, '.x.01234567.zarvok-tmp'))).toBe(true)

  // The names this backend's own writes use are the ones swept.
  const rename = vi.spyOn(fs.promises, 'rename').mockRejectedValueOnce(new Error('killed'))
  const rm = vi.spyOn(fs.promises, 'rm').mockResolvedValueOnce(undefined)
  await expect(writeFileAtomic(path.join(dir, 'assets/scene.zvsc'), '{}')).rejects.toThrow('killed')
  rename.mockRestore()
  rm.mockRestore()
  const [leftover] = fs.readdirSync(path.join(dir, 'assets'))
  expect(leftover).toMatch(/^\.scene\.zvsc\.[0-9a-f]{8}\.zarvok-tmp$/)
  fs.utimesSync(path.join(dir, 'assets', leftover), old, old)
  expect(await new NodeProjectBackend().openProject(dir)).toBe(true)
  expect(fs.readdirSync(path.join(dir, 'assets'))).toEqual([])
})

describe('new projects on disk', () => {
  test('createProject writes the desktop scaffold in the projects folder and opens it', async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-projects-'))
    dirs.push(parent)
    const backend = new NodeProjectBackend(undefined, { projectsFolder: parent })
    expect(await backend.createProject('New Game')).toBe(true)
    expect(backend.folderName()).toBe('New Game')
    expect(await backend.readFile(['project.json'])).toMatchObject({ name: 'New Game' })
    expect(fs.existsSync(path.join(parent, 'New Game', 'assets', 'audio', 'voice'))).toBe(true)
    expect(await backend.createProject('New Game')).toBe(false)
    expect(await backend.createProject('../escape')).toBe(false)
  })

  test('createProjectFromZip writes the archive, refusing entries that would leave the folder', async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-projects-'))
    dirs.push(parent)
    const { default: JSZip } = await import('jszip')
    const zip = new JSZip()
    zip.file('project.json', JSON.stringify({ name: 'Old', created: 5 }))
    zip.file('assets/images/a.png', new Uint8Array([1]))
    zip.file('../../evil.txt', 'x')
    zip.folder('assets/empty folder')
    const quiet = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const backend = new NodeProjectBackend(undefined, { projectsFolder: parent })
    expect(await backend.createProjectFromZip('Imported', await zip.generateAsync({ type: 'uint8array' }))).toBe(true)
    quiet.mockRestore()
    expect(await backend.readFile(['project.json'])).toMatchObject({ name: 'Imported', created: 5 })
    expect(await backend.readFileBlob(['assets', 'images', 'a.png'])).toEqual(new Uint8Array([1]))
    expect(fs.existsSync(path.join(parent, '..', 'evil.txt'))).toBe(false)
    expect(fs.statSync(path.join(parent, 'Imported', 'assets', 'empty folder')).isDirectory()).toBe(true)
    expect(fs.readdirSync(parent)).toEqual(['Imported'])
  })
})
