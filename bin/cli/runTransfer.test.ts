import { afterEach, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import JSZip from 'jszip'
import { fakeServices } from '../../editor/src/build/testing/buildTestKit'
import { fixtureProject } from '../../editor/src/build/testing/fixtureProject'
import { parseArgs } from './cliArgs'
import { writeFixture } from './fixtureOnDisk'
import { runCli, type CliIo } from './runCli'

// `zarvok import` and `zarvok pack` on real files in a project folder on disk.

const fixtures = fileURLToPath(new URL('../../tests/fixtures/story-import/', import.meta.url))
let dirs: string[] = []
afterEach(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
  dirs = []
})

const { services } = fakeServices()
const pieces = { compiler: services.compiler, stylesToCss: services.stylesToCss, normaliseCharacter: services.normaliseCharacter, fillTemplate: services.fillTemplate, loadTemplate: services.loadTemplate }

function project() {
  const dir = writeFixture(fixtureProject())
  dirs.push(dir)
  const out: string[] = []
  const err: string[] = []
  const io: CliIo = { out: (l) => out.push(l), err: (l) => err.push(l), cwd: dir }
  const read = (rel: string) => JSON.parse(fs.readFileSync(path.join(dir, rel), 'utf8'))
  const indexed = () => Object.values(read('file-metas.json').assets as Record<string, { path: string }>).map((m) => m.path)
  return { dir, out, err, io, read, indexed }
}

describe('zarvok import', () => {
  test('Twee, published Twine and Ren\'Py files become chapters and characters, printed and indexed', async () => {
    const p = project()
    const files = ['cellar.twee', 'tower.html', 'first_day.rpy'].map((f) => path.join(fixtures, f))
    expect(await runCli(['import', '.', ...files], pieces, p.io)).toBe(0)
    expect(p.err).toEqual([])
    const written = [
      'assets/chapters/my_tale.zvcp',
      'assets/chapters/the_tower.zvcp',
      'assets/chapters/first_day.zvcp',
      'assets/characters/eileen.zvch',
      'assets/characters/guide.zvch',
    ]
    expect(p.out).toEqual(written.map((w) => `Wrote ${w}`))
    expect(p.indexed()).toEqual(expect.arrayContaining(written))
    const tale = p.read('assets/chapters/my_tale.zvcp')
    expect(tale.nodes.map((n: { id: string }) => n.id)).toEqual(['start', 'cellar'])
    expect(tale.nodes[0].content).toContain('<link cellar>Go down</link> or <link start>stay</link>')
    const tower = p.read('assets/chapters/the_tower.zvcp')
    expect(tower.nodes.find((n: { isStartNode?: boolean }) => n.isStartNode).id).toBe('courtyard')
    expect(tower.nodes[0].content).toBe('The gate & its bars. <link top>Climb</link>')
    const day = p.read('assets/chapters/first_day.zvcp')
    expect(day.nodes[0].content).toContain('[LinkOption(tour, "Yes, show me around (please)")]')
    expect(p.read('assets/characters/guide.zvch')).toMatchObject({ key: 'g', name: 'Guide' })
  })

  test('a second import keeps the characters and says so', async () => {
    const p = project()
    const rpy = path.join(fixtures, 'first_day.rpy')
    await runCli(['import', '.', rpy], pieces, p.io)
    p.out.length = 0
    expect(await runCli(['import', '.', rpy], pieces, p.io)).toBe(0)
    expect(p.out).toEqual(['Wrote assets/chapters/first_day.zvcp', 'Kept assets/characters/eileen.zvch (already there)', 'Kept assets/characters/guide.zvch (already there)'])
  })

  test('a pack imports below assets, numbered the second time', async () => {
    const p = project()
    const zip = new JSZip()
    zip.file('UI Kit/credits.zvcd', '{"name":"Kit"}')
    zip.file('UI Kit/img/a.png', 'png')
    const pack = path.join(p.dir, 'UI Kit.zv-pack')
    fs.writeFileSync(pack, await zip.generateAsync({ type: 'uint8array' }))
    expect(await runCli(['import', '.', pack, pack], pieces, p.io)).toBe(0)
    expect(p.out).toEqual([
      'Wrote assets/UI Kit/credits.zvcd',
      'Wrote assets/UI Kit/img/a.png',
      'Wrote assets/UI Kit (2)/credits.zvcd',
      'Wrote assets/UI Kit (2)/img/a.png',
    ])
    expect(p.indexed()).toEqual(expect.arrayContaining(['assets/UI Kit/img/a.png', 'assets/UI Kit (2)/img/a.png']))
  })

  test.each([
    ['a file of another kind', 'notes.md', 'hello', /not a Twine story/],
    ['a missing file', null, '', /ENOENT|no such file/],
    ['a broken pack', 'broken.zip', 'not a zip', /Not a valid zip\/pack file/],
  ])('%s exits 1 with the error', async (_case, name, content, message) => {
    const p = project()
    const file = path.join(p.dir, name ?? 'missing.twee')
    if (name) fs.writeFileSync(file, content)
    expect(await runCli(['import', '.', file], pieces, p.io)).toBe(1)
    expect(p.err.join('\n')).toMatch(message)
  })
})

describe('zarvok pack', () => {
  test('writes the credits into the folder and the pack archive, which imports back as the same folder', async () => {
    const p = project()
    fs.mkdirSync(path.join(p.dir, 'assets', 'kit', 'empty'), { recursive: true })
    fs.writeFileSync(path.join(p.dir, 'assets', 'kit', 'a.txt'), 'a')
    const out = path.join(p.dir, 'out.zv-pack')
    expect(await runCli(['pack', '.', 'kit', '--out', out], pieces, p.io)).toBe(0)
    expect(p.out).toEqual(['Wrote assets/kit/credits.zvcd', `Wrote ${out}`])
    expect(p.read('assets/kit/credits.zvcd')).toMatchObject({ version: 1, name: 'kit', packVersion: '1.0.0' })
    const zip = await JSZip.loadAsync(fs.readFileSync(out))
    expect(Object.keys(zip.files).sort()).toEqual(['kit/', 'kit/a.txt', 'kit/credits.zvcd', 'kit/empty/'])
  })

  test('names the archive after the folder by default and refuses what is no folder below assets', async () => {
    const p = project()
    fs.mkdirSync(path.join(p.dir, 'assets', 'UI Kit'), { recursive: true })
    fs.writeFileSync(path.join(p.dir, 'assets', 'UI Kit', 'a.txt'), 'a')
    expect(await runCli(['pack', '.', 'assets/UI Kit'], pieces, p.io)).toBe(0)
    expect(fs.existsSync(path.join(p.dir, 'UI Kit.zv-pack'))).toBe(true)
    expect(await runCli(['pack', '.', '../outside'], pieces, p.io)).toBe(1)
    expect(await runCli(['pack', '.', 'no-such-folder'], pieces, p.io)).toBe(1)
  })
})

describe('import and pack grammar', () => {
  test.each([
    [['import', 'p', 'a.twee', 'b.rpy'], { command: 'import', folder: 'p', files: ['a.twee', 'b.rpy'] }],
    [['import', 'p'], { command: 'error', message: 'No file to import given' }],
    [['import', 'p', '--x', 'a'], { command: 'error', message: 'Unknown option "--x"' }],
    [['pack', 'p', 'kit', '--out', 'k.zv-pack'], { command: 'pack', folder: 'p', packFolder: 'kit', out: 'k.zv-pack' }],
    [['pack', 'p', 'kit'], { command: 'pack', folder: 'p', packFolder: 'kit', out: undefined }],
    [['pack', 'p'], { command: 'error', message: 'No folder to pack given' }],
    [['pack', 'p', 'kit', '--out'], { command: 'error', message: '--out needs a value' }],
  ])('%j', (argv, parsed) => expect(parseArgs(argv)).toEqual(parsed))
})
