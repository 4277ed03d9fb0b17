import JSZip from 'jszip'
import { describe, expect, it, vi } from 'vitest'
import { MemoryProjectBackend } from '../backends/memoryBackend'
import { buildZip, deflatedZeros } from '../backends/testing/zipBombs'
import { creditsForDialog, importPackArchive, packArchiveBytes, packLayout, parseTags } from './packArchive'

async function openProject() {
  const backend = new MemoryProjectBackend()
  expect(await backend.createProject('Pack Test')).toBe(true)
  return backend
}

async function zipOf(files: Record<string, string>): Promise<Uint8Array> {
  const zip = new JSZip()
  for (const [name, text] of Object.entries(files)) zip.file(name, text, { createFolders: false })
  return zip.generateAsync({ type: 'uint8array' })
}

const tree = async (backend: MemoryProjectBackend, path: string[]): Promise<string[]> => {
  const out: string[] = []
  for (const e of await backend.readDir(path)) {
    out.push(`${e.name}${e.kind === 'directory' ? '/' : ''}`)
    if (e.kind === 'directory') out.push(...(await tree(backend, [...path, e.name])).map((n) => `${e.name}/${n}`))
  }
  return out.sort()
}

describe('pack archives', () => {
  it('a folder exported as a pack imports as the same folder, then as "(2)"', async () => {
    const source = await openProject()
    await source.writeFile(['assets', 'UI Kit', 'credits.zvcd'], '{"name":"Kit","author":"Ana"}')
    await source.writeFile(['assets', 'UI Kit', 'img', 'button.png'], new Uint8Array([1, 2, 3]))
    await source.createFolder(['assets', 'UI Kit', 'sounds'])
    const pack = await packArchiveBytes(source, ['assets', 'UI Kit'])

    const target = await openProject()
    const first = await importPackArchive(target, 'UI Kit.zv-pack', pack)
    expect(first).toEqual({ ok: true, folderName: 'UI Kit', credits: { name: 'Kit', author: 'Ana' }, refused: [] })
    expect(await tree(target, ['assets', 'UI Kit'])).toEqual(['credits.zvcd', 'img/', 'img/button.png'])
    expect(await target.readFileBlob(['assets', 'UI Kit', 'img', 'button.png'])).toEqual(new Uint8Array([1, 2, 3]))
    const second = await importPackArchive(target, 'UI Kit.zv-pack', pack)
    expect(second).toMatchObject({ ok: true, folderName: 'UI Kit (2)' })
    const third = await importPackArchive(target, 'UI Kit.zv-pack', pack)
    expect(third).toMatchObject({ ok: true, folderName: 'UI Kit (3)' })
  })

  it('the archive holds one top-level folder named as the folder, empty folders included', async () => {
    const source = await openProject()
    await source.writeFile(['assets', 'fx', 'a.txt'], 'a')
    await source.createFolder(['assets', 'fx', 'empty'])
    const zip = await JSZip.loadAsync(await packArchiveBytes(source, ['assets', 'fx']))
    expect(Object.keys(zip.files).sort()).toEqual(['fx/', 'fx/a.txt', 'fx/empty/'])
  })

  it.each([
    ['files at the top level go into a folder named after the zip', { 'a.png': 'a', 'sub/b.png': 'b' }, 'Loose Things.zip', 'Loose Things', ['a.png', 'sub/', 'sub/b.png']],
    ['two roots count as no single root', { 'one/a.png': 'a', 'two/b.png': 'b' }, 'Mixed.zv-pack', 'Mixed', ['one/', 'one/a.png', 'two/', 'two/b.png']],
    ['a zip named only by its extension is a "pack"', { 'a.png': 'a' }, '.zip', 'pack', ['a.png']],
  ])('%s', async (_case, files, zipName, folder, expected) => {
    const backend = await openProject()
    const result = await importPackArchive(backend, zipName, await zipOf(files))
    expect(result).toMatchObject({ ok: true, folderName: folder, credits: null })
    expect(await tree(backend, ['assets', folder])).toEqual(expected)
  })

  it('an existing empty folder is reused', async () => {
    const backend = await openProject()
    await backend.createFolder(['assets', 'Kit'])
    expect(await importPackArchive(backend, 'x.zip', await zipOf({ 'Kit/a.txt': 'a' }))).toMatchObject({ ok: true, folderName: 'Kit' })
  })

  it('entries whose names leave the folder are skipped and reported, and decide nothing about the root', async () => {
    const backend = await openProject()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const data = buildZip(
      ['Kit/a.txt', '../evil.txt', '/abs.txt', 'C:/drive.txt', 'Kit\\back.txt', 'Kit/../../up.txt'].map((name) => ({
        name,
        data: new Uint8Array([120]),
        stored: true,
        declaredSize: 1,
      })),
    )
    const result = await importPackArchive(backend, 'Kit.zip', data)
    warn.mockRestore()
    expect(result).toEqual({
      ok: true,
      folderName: 'Kit',
      credits: null,
      refused: ['../evil.txt', '/abs.txt', 'C:/drive.txt', 'Kit\\back.txt', 'Kit/../../up.txt'],
    })
    expect(await tree(backend, ['assets', 'Kit'])).toEqual(['a.txt'])
    expect(await backend.readFileRaw(['evil.txt'])).toBeNull()
  })

  it('an entry that inflates past the ratio limit stops the import with the limit', async () => {
    const backend = await openProject()
    const bomb = buildZip([{ name: 'Kit/zeros.png', data: await deflatedZeros(8 * 1024 * 1024), declaredSize: 8 * 1024 * 1024 }])
    const result = await importPackArchive(backend, 'Kit.zip', bomb)
    expect(result).toEqual({ ok: false, error: { reason: 'limit', limit: 'entryRatio', allowed: 200 } })
  })

  it('too many entries are refused before anything is written', async () => {
    const backend = await openProject()
    const data = await zipOf({ 'K/a': 'a', 'K/b': 'b', 'K/c': 'c' })
    const before = await tree(backend, ['assets'])
    const result = await importPackArchive(backend, 'K.zip', data, { maxUnpackedBytes: 1e9, maxEntries: 2, maxEntryRatio: 200, ratioAllowanceBytes: 1e6 })
    expect(result).toEqual({ ok: false, error: { reason: 'limit', limit: 'entryCount', allowed: 2 } })
    expect(await tree(backend, ['assets'])).toEqual(before)
  })

  it.each([
    ['no open project', null, new Uint8Array(0), 'noProject'],
    ['bytes that are no zip', 'open', new TextEncoder().encode('not a zip'), 'notZip'],
    ['a zip of folders only', 'open', null, 'empty'],
  ])('%s fails with %s', async (_case, open, data, reason) => {
    const backend = open ? await openProject() : null
    const bytes = data ?? (await new JSZip().folder('only')!.generateAsync({ type: 'uint8array' }))
    expect(await importPackArchive(backend, 'p.zip', bytes)).toEqual({ ok: false, error: { reason } })
  })

  it('a credits file that does not parse gives no credits', async () => {
    const backend = await openProject()
    const result = await importPackArchive(backend, 'p.zip', await zipOf({ 'P/credits.zvcd': '{oops', 'P/a.txt': 'a' }))
    expect(result).toMatchObject({ ok: true, credits: null })
  })
})

describe('pack credits', () => {
  it('a first export starts from the folder and the project; a later one from the saved file', () => {
    const first = creditsForDialog('UI Kit', null, { author: 'Ana', generativeAIUsed: true }, 42)
    expect(first).toEqual({
      version: 1,
      name: 'UI Kit',
      author: 'Ana',
      packVersion: '1.0.0',
      license: '',
      description: '',
      website: '',
      contactEmail: '',
      tags: [],
      credits: '',
      generativeAIUsed: true,
      created: 42,
    })
    const saved = { ...first, license: 'MIT', tags: ['ui', 'dark'], created: 7 }
    expect(creditsForDialog('UI Kit', saved, { author: 'Someone else' }, 99)).toEqual(saved)
    expect(creditsForDialog('F', { name: 5, tags: 'x', generativeAIUsed: 'yes' }, {}, 1)).toMatchObject({ name: '', tags: [], generativeAIUsed: false })
  })

  it('tags are split at commas, trimmed and emptied parts dropped', () => {
    expect(parseTags(' ui, dark ,, buttons ,')).toEqual(['ui', 'dark', 'buttons'])
  })

  it('the single-root rule needs every file below the same first folder', () => {
    expect(packLayout([['Kit', 'a'], ['Kit', 'b', 'c']], 'x.zip')).toEqual({ baseName: 'Kit', strip: true })
    expect(packLayout([['Kit', 'a'], ['Kit']], 'x.y.zip')).toEqual({ baseName: 'x.y', strip: false })
  })
})
