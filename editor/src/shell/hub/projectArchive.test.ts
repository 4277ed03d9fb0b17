import { describe, expect, test, vi } from 'vitest'
import JSZip from 'jszip'
import { checkProjectArchive, importedProjectName, uniqueProjectName } from './projectArchive'

async function zipOf(files: Record<string, string>): Promise<Uint8Array> {
  const zip = new JSZip()
  for (const [name, text] of Object.entries(files)) zip.file(name, text)
  return zip.generateAsync({ type: 'uint8array' })
}

describe('importing a project archive', () => {
  test('the name comes from project.json when it has one, else from the file name', () => {
    expect(importedProjectName('Saga.ZARVOK', { name: '  Saga  ' })).toBe('Saga')
    expect(importedProjectName(' My Tale .zarvok', { name: '' })).toBe('My Tale')
    expect(importedProjectName('x.zarvok', null)).toBe('x')
  })

  test('a taken name gets " (1)", " (2)", …', () => {
    expect(uniqueProjectName('Saga', ['Other'])).toBe('Saga')
    expect(uniqueProjectName('Saga', ['Saga'])).toBe('Saga (1)')
    expect(uniqueProjectName('Saga', ['Saga', 'Saga (1)', 'Saga (2)'])).toBe('Saga (3)')
  })

  test('an archive needs project.json at its root and something under assets/', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await checkProjectArchive('a.zarvok', await zipOf({ 'project.json': '{}', 'assets/x.txt': '' }))).toEqual({ ok: true, name: 'a' })
    expect(await checkProjectArchive('a.zarvok', await zipOf({ 'project.json': '{}', 'styles.json': '[]' }))).toEqual({ ok: false, reason: 'invalid' })
    expect(await checkProjectArchive('a.zarvok', await zipOf({ 'sub/project.json': '{}', 'assets/x': '' }))).toEqual({ ok: false, reason: 'invalid' })
    expect(error).toHaveBeenCalledWith('Invalid .zarvok file: missing project.json or assets/ folder')
    expect(await checkProjectArchive('a.zarvok', new TextEncoder().encode('not a zip'))).toEqual({ ok: false, reason: 'notZip' })
    expect(error).toHaveBeenCalledWith('Failed to read .zarvok file - not a valid zip', expect.anything())
    error.mockRestore()
  })

  test('a project name from the archive is checked like a typed one', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    for (const name of ['..', '../../etc', 'a/b']) {
      const check = await checkProjectArchive('fine.zarvok', await zipOf({ 'project.json': JSON.stringify({ name }), 'assets/x': '' }))
      expect(check).toMatchObject({ ok: false, reason: 'badName' })
    }
    expect(await checkProjectArchive('...zarvok', await zipOf({ 'project.json': '{}', 'assets/x': '' }))).toMatchObject({ ok: false, reason: 'badName' })
    error.mockRestore()
  })
})

describe('archives past a limit are refused before anything is made, with the limit named', () => {
  const limits = { maxUnpackedBytes: 2 * 1024 * 1024, maxEntries: 5, maxEntryRatio: 200, ratioAllowanceBytes: 64 * 1024 }
  test.each([
    ['one entry inflating past its ratio', 'entryRatio', 'unpacks to more than 200 times its packed size'],
    ['too many entries', 'entryCount', 'holds more than 5 entries'],
    ['the whole archive past its unpacked total', 'unpackedSize', 'unpacks to more than 2 MiB'],
  ])('%s', async (_, limit, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const { deflatedZeros, projectArchiveWith } = await import('@/project/backends/testing/zipBombs')
    const { archiveLimitText } = await import('./projectArchive')
    const zeros = await deflatedZeros(4 * 1024 * 1024)
    const archive =
      limit === 'entryCount'
        ? projectArchiveWith([1, 2, 3, 4].map((i) => ({ name: `assets/${i}.txt`, data: new Uint8Array([i]), stored: true, declaredSize: 1 })))
        : projectArchiveWith([{ name: 'assets/zeros.png', data: zeros, declaredSize: 10 }])
    const check = await checkProjectArchive('Bomb.zarvok', archive, limit === 'unpackedSize' ? { ...limits, maxEntryRatio: 100_000 } : limits)
    expect(check).toMatchObject({ ok: false, reason: 'limit', limit })
    if (check.ok || check.reason !== 'limit') throw new Error('not refused')
    expect(archiveLimitText(check.limit, check.allowed)).toContain(text)
  })
})
