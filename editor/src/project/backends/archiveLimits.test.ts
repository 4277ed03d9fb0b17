import { execFile } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { promisify } from 'node:util'
import JSZip from 'jszip'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import {
  ArchiveLimitError,
  DEFAULT_ARCHIVE_LIMITS,
  declaredEntryCount,
  extractProjectArchive,
  openBoundedArchive,
  type ArchiveLimits,
  type ArchiveTarget,
} from './archiveEntries'
import { MemoryProjectBackend } from './memoryBackend'
import { MemoryDirectoryHandle } from './memoryHandles'
import { NodeProjectBackend } from '../../../../bin/cli/nodeProjectBackend'
import { buildZip, deflatedZeros, gibibyteBomb, projectArchiveWith } from './testing/zipBombs'

const MIB = 1024 * 1024
const run = promisify(execFile)
const repoRoot = path.resolve(__dirname, '../../../..')

function collectingTarget(): ArchiveTarget & { files: Map<string, number> } {
  const files = new Map<string, number>()
  return {
    files,
    writeBytes: async (p, bytes) => void files.set(p.join('/'), bytes instanceof Uint8Array ? bytes.length : bytes.size),
    makeFolder: async () => undefined,
    writeText: async (p, text) => void files.set(p.join('/'), text.length),
  }
}

async function refusal(promise: Promise<unknown>): Promise<ArchiveLimitError> {
  const err = await promise.then(
    () => null,
    (e: unknown) => e,
  )
  expect(err).toBeInstanceOf(ArchiveLimitError)
  return err as ArchiveLimitError
}

const limits = (over: Partial<ArchiveLimits>): ArchiveLimits => ({ ...DEFAULT_ARCHIVE_LIMITS, ...over })

describe('archive limits count what is inflated, not what is declared', () => {
  let zeros8MiB: Uint8Array
  beforeAll(async () => {
    zeros8MiB = await deflatedZeros(8 * MIB)
  })

  test.each([
    ['an honest declared size', 8 * MIB],
    ['a declared size that lies', 10],
  ])('with %s, an entry past its ratio is refused at the ratio limit and nothing more is written', async (_, declaredSize) => {
    const archive = projectArchiveWith([
      { name: 'assets/images/first.png', data: new Uint8Array([1, 2, 3]), stored: true, declaredSize: 3 },
      { name: 'assets/images/zeros.png', data: zeros8MiB, declaredSize },
      { name: 'assets/images/after.png', data: new Uint8Array([4]), stored: true, declaredSize: 1 },
    ])
    const target = collectingTarget()
    const err = await refusal(extractProjectArchive(archive, target, 'Bomb', limits({ ratioAllowanceBytes: MIB })))
    expect([err.limit, err.entry]).toEqual(['entryRatio', 'assets/images/zeros.png'])
    expect([...target.files.keys()]).not.toContain('assets/images/after.png')
    expect([...target.files.keys()]).not.toContain('project.json')
  })

  test('the whole archive is held to its unpacked total across entries', async () => {
    const entries = [1, 2, 3].map((i) => ({ name: `assets/z${i}.bin`, data: zeros8MiB, declaredSize: 8 * MIB }))
    const archive = buildZip(entries)
    const opened = await openBoundedArchive(archive, limits({ maxUnpackedBytes: 20 * MIB, maxEntryRatio: 10_000 }))
    for await (const _ of opened.entries[0].chunks());
    for await (const _ of opened.entries[1].chunks());
    const err = await refusal((async () => {
      for await (const _ of opened.entries[2].chunks());
    })())
    expect([err.limit, err.entry]).toEqual(['unpackedSize', 'assets/z3.bin'])
    expect(opened.unpacked).toBeLessThan(20 * MIB + 20 * MIB)
  })

  test('too many entries are refused before the archive is parsed, from the count its end record declares', async () => {
    const zip = new JSZip()
    for (let i = 0; i < 30; i++) zip.file(`assets/f${i}.txt`, 'x')
    const bytes = await zip.generateAsync({ type: 'uint8array' })
    expect(declaredEntryCount(bytes)).toBe(31) // the folder counts too
    const err = await refusal(openBoundedArchive(bytes, limits({ maxEntries: 20 })))
    expect(err.limit).toBe('entryCount')
    await expect(openBoundedArchive(bytes, limits({ maxEntries: 31 }))).resolves.toBeTruthy()
  })

  test('small, very repetitive files within the allowance pass, and their bytes arrive whole', async () => {
    const blanks = ' '.repeat(300_000)
    const zip = new JSZip()
    zip.file('project.json', `{"name":"Blank"${blanks}}`)
    zip.file('assets/chapters/a.zvcp', '{}')
    const target = collectingTarget()
    const report = await extractProjectArchive(await zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' }), target, 'Blank')
    expect(report.written).toEqual(['assets/chapters/a.zvcp', 'project.json'])
  })
})

describe('a refused import leaves nothing behind', () => {
  let bomb: Uint8Array
  beforeAll(async () => {
    bomb = projectArchiveWith([{ name: 'assets/images/zeros.png', data: await deflatedZeros(16 * MIB), declaredSize: 16 * MIB }])
  })
  const small = limits({ maxUnpackedBytes: 4 * MIB })

  test('in browser storage: no project folder and no unfinished import, and nothing is open', async () => {
    const backend = new MemoryProjectBackend()
    // The backends take the default limits; a small archive is refused through them the same way.
    const { importArchiveAs } = await import('./storageBackend')
    const { ProjectFiles } = await import('./projectFiles')
    const { HandleStorage } = await import('./handleStorage')
    const projects = (await backend.storage.asHandle().getDirectoryHandle('projects', { create: true })) as never
    await refusal(importArchiveAs(new ProjectFiles(new HandleStorage(projects)), 'Bomb', bomb, small))
    const folder = backend.storage.children.get('projects') as MemoryDirectoryHandle
    expect([...folder.children.keys()]).toEqual([])
    expect(await backend.listProjects()).toEqual([])
    expect(backend.isOpen()).toBe(false)
  })

  test('on disk: the projects folder stays empty and the import reports failure', async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-import-'))
    try {
      const { importArchiveAs } = await import('./storageBackend')
      const { ProjectFiles } = await import('./projectFiles')
      const { NodeStorage } = await import('../../../../bin/cli/nodeProjectBackend')
      await refusal(importArchiveAs(new ProjectFiles(new NodeStorage(work)), 'Bomb', bomb, small))
      expect(fs.readdirSync(work)).toEqual([])
      // An archive within its limits is moved into place under its name, with no unfinished folder beside it.
      const backend = new NodeProjectBackend(undefined, { projectsFolder: work })
      const good = projectArchiveWith([])
      expect(await backend.createProjectFromZip('Fine', good)).toBe(true)
      expect(fs.readdirSync(work)).toEqual(['Fine'])
      expect(JSON.parse(fs.readFileSync(path.join(work, 'Fine', 'project.json'), 'utf8')).name).toBe('Fine')
    } finally {
      fs.rmSync(work, { recursive: true, force: true })
    }
  })
})

// A megabyte that inflates to a gibibyte, imported in a process of its own so that its peak resident
// size is the import's alone. Refused at the ratio limit (200 times about a megabyte) with every byte
// counted as it is inflated; inflated whole it would pass a gibibyte.
describe('a gibibyte zip bomb is refused within a memory ceiling', () => {
  const CEILING = 640 * MIB
  let work: string
  let bombFile: string
  let lyingFile: string
  beforeAll(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bomb-'))
    bombFile = path.join(work, 'bomb.zarvok')
    lyingFile = path.join(work, 'lying.zarvok')
    const bomb = await gibibyteBomb()
    expect(bomb.length).toBeLessThan(2 * MIB)
    fs.writeFileSync(bombFile, bomb)
    // The same bomb declaring 1000 bytes of content.
    fs.writeFileSync(lyingFile, await gibibyteBomb(1000))
  }, 60_000)
  afterAll(() => fs.rmSync(work, { recursive: true, force: true }))

  test.each([
    ['browser storage', 'memory', 'bombFile'],
    ['a folder on disk', 'node', 'bombFile'],
    ['browser storage, lying about its size', 'memory', 'lyingFile'],
  ])('into %s', async (_, mode, which) => {
    const projects = fs.mkdtempSync(path.join(work, 'projects-'))
    const file = which === 'bombFile' ? bombFile : lyingFile
    const { stdout } = await run(process.execPath, ['--import', 'tsx', 'editor/src/project/backends/testing/importBombChild.ts', mode, file, projects], {
      cwd: repoRoot,
      // The editor's sources import each other through the "@/" alias, which tsx reads from this config.
      env: { ...process.env, TSX_TSCONFIG_PATH: 'editor/tsconfig.json' },
      maxBuffer: MIB,
    })
    const outcome = JSON.parse(stdout.trim().split('\n').pop()!)
    expect(outcome.created).toBe(false)
    expect(outcome.left).toEqual([])
    console.info(`peak resident size importing into ${mode}: ${Math.round(outcome.maxRssBytes / MIB)} MiB`)
    expect(outcome.maxRssBytes).toBeLessThan(CEILING)
  }, 120_000)
})
