// The archive writers against each other: the in-memory one, the command line's streaming one, the
// browser's worker one (its worker run in-process) and the desktop host's (its C++ writer run as a
// small executable on the same plan) hold, for the same project, the same entries (names, order, modes, uncompressed bytes), and builds
// of a project with a 300 MB asset and of one with many incompressible files stay within a memory
// ceiling, measured on the bundled command line running as a child process.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { spawnSync } from 'node:child_process'
import crypto from 'node:crypto'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { build as viteBuild } from 'vite'
import JSZip from 'jszip'
import { createBuildManager } from '../../editor/src/build/buildPipeline'
import { fakeServices, metasFor } from '../../editor/src/build/testing/buildTestKit'
import { fixtureProject } from '../../editor/src/build/testing/fixtureProject'
import { ArchiveSourceMissing, FILE_MODE, type ArchiveEntry } from '../../editor/src/build/archive/archivePlan'
import { writeFixture } from './fixtureOnDisk'
import { NodeProjectBackend } from './nodeProjectBackend'
import { streamingZipWriter, type StreamingZipOptions } from './streamingZipWriter'
import { workerArchiveWriter, type ArchiveWorkerPort } from '../../editor/src/build/archive/workerArchiveWriter'
import { archiveWorkerHandler, type FromArchiveWorker } from '../../editor/src/build/archive/archiveWorkerProtocol'
import { hostPlan } from '../../editor/src/build/archive/hostGamePlan'
import type { ArchiveWriter } from '../../editor/src/build/archive/archivePlan'

const here = path.dirname(fileURLToPath(import.meta.url))
const dirs: string[] = []
const tempDir = (prefix: string) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix))
  dirs.push(dir)
  return dir
}
afterAll(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
})

// a 64-bit Mach-O magic, so that the stand-in passes as a Mac shell
const MAC_SHELL = new Uint8Array([0xcf, 0xfa, 0xed, 0xfe, ...new Array(60).fill(7)])

/** Compressible but not trivial: lines of text with a counter. */
function textBytes(lines: number): Uint8Array {
  let s = ''
  for (let i = 0; i < lines; i++) s += `line ${i} of a longer asset, ${(i * 7919) % 1000}\n`
  return new TextEncoder().encode(s)
}

function project(): Record<string, string | Uint8Array | object> {
  const files = fixtureProject({ 'display.width': 1920 })
  const extra: Record<string, Uint8Array> = {
    'assets/empty.dat': new Uint8Array(),
    'assets/images/Café au lait.png': new Uint8Array([1, 2, 3, 4]),
    'assets/music/long theme.ogg': textBytes(20_000),
  }
  const metas = metasFor([...Object.keys(files).filter((p) => p.startsWith('assets/') && p !== 'assets/notes.txt'), ...Object.keys(extra)])
  return { ...files, ...extra, 'file-metas.json': metas }
}

interface EntryView {
  name: string
  dir: boolean
  mode: number | null
  bytes: string
}

async function entriesOf(data: Uint8Array): Promise<EntryView[]> {
  const zip = await JSZip.loadAsync(data, { checkCRC32: true })
  const out: EntryView[] = []
  for (const file of Object.values(zip.files)) {
    const bytes = file.dir ? '' : Buffer.from(await file.async('uint8array')).toString('base64')
    out.push({ name: file.name, dir: file.dir, mode: file.unixPermissions as number | null, bytes })
  }
  return out
}

async function buildEveryWay(target: string, writerOptions: Partial<StreamingZipOptions>) {
  const folder = writeFixture(project())
  dirs.push(folder)
  const backend = new NodeProjectBackend()
  expect(await backend.openProject(folder)).toBe(true)
  const { services } = fakeServices({ shell: async () => MAC_SHELL })
  const manager = createBuildManager(services)
  const options = { targetId: target, backend, projectName: 'Test Game' }
  const inMemory = await manager.build(options)
  if (!inMemory.ok) throw new Error(inMemory.error)
  const destination = path.join(tempDir('zarvok-streamed-'), 'nested', 'game.zip')
  const streamed = await manager.buildArchive(
    options,
    streamingZipWriter({ destination, diskPath: (p) => backend.diskPath(p)!, ...writerOptions }),
  )
  if (!streamed.ok) throw new Error(streamed.error)
  const viaWorker = await manager.buildArchive(options, workerArchiveWriter(inProcessWorker))
  if (!viaWorker.ok) throw new Error(viaWorker.error)
  return {
    memory: new Uint8Array(await inMemory.zipBlob.arrayBuffer()),
    worker: new Uint8Array(await viaWorker.archive.blob.arrayBuffer()),
    destination,
    size: streamed.archive.size,
  }
}

/** The archive worker without a thread: messages go through the same handler, asynchronously. */
function inProcessWorker(): ArchiveWorkerPort {
  const port: ArchiveWorkerPort = {
    onmessage: null,
    postMessage: (m) => void handle(structuredClone(m)),
    terminate: () => undefined,
  }
  const handle = archiveWorkerHandler((m: FromArchiveWorker) => setTimeout(() => port.onmessage?.({ data: m })))
  return port
}

// The host's C++ writer, built with the native tree (`make native`).
const HOST_WRITER = path.join(here, '..', '..', 'build', 'native', 'host', 'tools', 'write_archive')

/** The plan handed to the host's writer as the host gets it over the bridge: staged bytes in a file, project files by path. */
function hostToolWriter(root: string, destination: string, extra: Record<string, unknown>): ArchiveWriter<{ size: number }> {
  return {
    async write(entries, context) {
      const plan = hostPlan(entries)
      const work = tempDir('zarvok-host-plan-')
      const staged = plan.staged ? path.join(work, 'stage.bin') : undefined
      if (staged) fs.writeFileSync(staged, new Uint8Array(await plan.staged!.arrayBuffer()))
      const planFile = path.join(work, 'plan.json')
      fs.writeFileSync(planFile, JSON.stringify({ root, staged, destination, date: context.date.getTime(), entries: plan.entries, ...extra }))
      const run = spawnSync(HOST_WRITER, [planFile], { encoding: 'utf8' })
      if (run.status !== 0) throw new Error(run.stderr)
      return { size: JSON.parse(run.stdout).size as number }
    },
  }
}

describe.skipIf(!fs.existsSync(HOST_WRITER))('the host writer writes the entries the in-memory writer writes', () => {
  test.each([
    { label: 'web build, one thread', target: 'html-basic', extra: { threads: 1 } },
    { label: 'Mac build, three threads, spilled output', target: 'standalone-mac', extra: { threads: 3, holdBytes: 64 } },
    { label: 'Mac build with ZIP64 records throughout', target: 'standalone-mac', extra: { threads: 2, zip64From: 100 } },
  ])('$label', async ({ target, extra }) => {
    const folder = writeFixture(project())
    dirs.push(folder)
    const backend = new NodeProjectBackend()
    expect(await backend.openProject(folder)).toBe(true)
    const { services } = fakeServices({ shell: async () => MAC_SHELL })
    const manager = createBuildManager(services)
    const options = { targetId: target, backend, projectName: 'Test Game' }
    const inMemory = await manager.build(options)
    if (!inMemory.ok) throw new Error(inMemory.error)
    const destination = path.join(tempDir('zarvok-host-out-'), 'game.zip')
    const written = await manager.buildArchive(options, hostToolWriter(folder, destination, extra))
    if (!written.ok) throw new Error(written.error)
    const archive = new Uint8Array(fs.readFileSync(destination))
    expect(written.archive.size).toBe(archive.length)
    const expected = await entriesOf(new Uint8Array(await inMemory.zipBlob.arrayBuffer()))
    expect(expected.map((e) => e.name)).toEqual(expect.arrayContaining([expect.stringMatching(/café_au_lait\.png$/), expect.stringMatching(/empty\.dat$/)]))
    expect(await entriesOf(archive)).toEqual(expected)
    expect(fs.readdirSync(path.dirname(destination))).toEqual(['game.zip'])
    if (hasTool('unzip')) {
      const check = spawnSync('unzip', ['-tq', destination], { encoding: 'utf8' })
      expect(check.status, check.stdout + check.stderr).toBe(0)
    }
  }, 60_000)
})

const hasTool = (tool: string) => spawnSync(tool, ['-v'], { stdio: 'ignore' }).error === undefined

describe('the streaming and worker writers write the entries the in-memory writer writes', () => {
  test.each([
    { label: 'web build, one at a time', target: 'html-basic', writer: { parallel: 1 } },
    // a tiny hold sends every bigger entry through a spill file, and three compressions finish out of order
    { label: 'Mac build, three at once, spilled output', target: 'standalone-mac', writer: { parallel: 3, holdBytes: 64 } },
    { label: 'Mac build with ZIP64 records throughout', target: 'standalone-mac', writer: { parallel: 2, zip64From: 100 } },
  ])('$label', async ({ target, writer }) => {
    const { memory, worker, destination, size } = await buildEveryWay(target, writer)
    const streamed = new Uint8Array(fs.readFileSync(destination))
    expect(size).toBe(streamed.length)
    const expected = await entriesOf(memory)
    expect(await entriesOf(streamed)).toEqual(expected)
    expect(await entriesOf(worker)).toEqual(expected)
    // what these builds must carry, so that the comparison is not of two equally wrong archives
    const names = expected.map((e) => e.name)
    const game = target === 'html-basic' ? '' : 'game/'
    expect(names).toEqual(expect.arrayContaining([`${game}assets/images/café_au_lait.png`, `${game}assets/empty.dat`]))
    if (target === 'standalone-mac') {
      expect(names.indexOf('game/')).toBe(0)
      const modes = Object.fromEntries(expected.map((e) => [e.name, e.mode]))
      expect(modes).toMatchObject({ ZarvokPlayer: 0o100755, 'Play.command': 0o100755, 'README.txt': FILE_MODE, 'game/': 0o40775 })
    }
    // no spill files or temporary archives are left beside the destination
    expect(fs.readdirSync(path.dirname(destination))).toEqual(['game.zip'])
    const workerFile = path.join(tempDir('zarvok-worker-'), 'game.zip')
    fs.writeFileSync(workerFile, worker)
    if (hasTool('unzip')) {
      for (const archive of [destination, workerFile]) {
        const check = spawnSync('unzip', ['-tq', archive], { encoding: 'utf8' })
        expect(check.status, check.stdout + check.stderr).toBe(0)
        // empty files and folders stored, everything else deflated
        const listing = spawnSync('zipinfo', [archive], { encoding: 'utf8' }).stdout.split('\n')
        for (const entry of expected) {
          const line = listing.find((l) => l.endsWith(` ${entry.name}`))
          expect(line, `${archive}: ${entry.name}`).toMatch(entry.dir || entry.bytes === '' ? / stor / : / defN /)
        }
      }
    }
  }, 60_000)
})

describe('failures while writing', () => {
  test('a project file gone by the time it is written fails the write and leaves nothing behind', async () => {
    const folder = tempDir('zarvok-gone-')
    fs.writeFileSync(path.join(folder, 'here.png'), new Uint8Array(5000))
    const out = tempDir('zarvok-gone-out-')
    const entries: ArchiveEntry[] = [
      { name: 'a.txt', folder: false, mode: FILE_MODE, source: { kind: 'bytes', bytes: textBytes(100) } },
      { name: 'here.png', folder: false, mode: FILE_MODE, source: { kind: 'file', path: ['here.png'], size: 5000 } },
      { name: 'gone.png', folder: false, mode: FILE_MODE, source: { kind: 'file', path: ['gone.png'], size: 10 } },
    ]
    const writer = streamingZipWriter({ destination: path.join(out, 'game.zip'), diskPath: (p) => path.join(folder, ...p), parallel: 2 })
    const write = writer.write(entries, { readFile: async () => null, date: new Date(), onProgress: () => undefined })
    await expect(write).rejects.toBeInstanceOf(ArchiveSourceMissing)
    await expect(write).rejects.toThrow('gone.png')
    expect(fs.readdirSync(out)).toEqual([])
  })
})

describe('memory', () => {
  let child: string
  // the command line as it ships: one bundle, run by node with the flags the launcher gives it
  const launcherFlags = (() => {
    const launcher = fs.readFileSync(path.join(here, '..', 'zarvok'), 'utf8')
    const line = launcher.split('\n').find((l) => /\bexec node\b/.test(l))
    if (!line) throw new Error('bin/zarvok runs no node')
    return line.replace(/^.*\bexec node\s*/, '').split(/\s+/).filter((w) => w.startsWith('--'))
  })()
  beforeAll(async () => {
    const outDir = tempDir('zarvok-cli-bundle-')
    await viteBuild({ configFile: path.join(here, 'vite.config.ts'), build: { outDir, emptyOutDir: true } })
    child = path.join(outDir, 'zarvok.mjs')
  }, 180_000)

  // What a build may take at most, whatever the project's size: both projects below hold more than this.
  const CEILING_MB = 150
  const START_SCENE = { version: 1, name: 'Start', description: '', root: { id: '__root__', type: 'container', props: {}, children: [] } }

  /** Builds `folder` with the bundled command line in a child process; its peak resident size in MB. */
  function peakOfBuild(folder: string, extraArgs: string[]): { peakMb: number; archive: string } {
    const out = path.join(tempDir('zarvok-big-out-'), 'big.zip')
    const timing = path.join(path.dirname(out), 'time.txt')
    const run = spawnSync('/usr/bin/time', ['-f', '%M', '-o', timing, process.execPath, ...launcherFlags, child, 'build', folder, ...extraArgs, '--out', out], {
      env: { ...process.env, ZARVOK_HOME: path.join(here, '..', '..') },
      encoding: 'utf8',
    })
    expect(run.status, run.stderr).toBe(0)
    const peakKb = Number(fs.readFileSync(timing, 'utf8').trim().split('\n').pop())
    expect(peakKb).toBeGreaterThan(0)
    return { peakMb: peakKb / 1024, archive: out }
  }

  test.skipIf(!fs.existsSync('/usr/bin/time'))(
    `a build of a project with a 300 MB asset peaks under ${CEILING_MB} MB resident`,
    () => {
      const folder = writeFixture({
        'project.json': { name: 'Big', 'build.startScene': 'Start' },
        'file-metas.json': metasFor(['assets/Start.zvsc', 'assets/video/big.webm']),
        'assets/Start.zvsc': START_SCENE,
      })
      dirs.push(folder)
      // sparse: costs no disk, reads as 300 MB of zeros
      const big = path.join(folder, 'assets', 'video', 'big.webm')
      fs.mkdirSync(path.dirname(big), { recursive: true })
      fs.writeFileSync(big, '')
      fs.truncateSync(big, 300 * 1024 * 1024)
      const { peakMb, archive } = peakOfBuild(folder, ['--dev'])
      expect(peakMb).toBeLessThan(CEILING_MB)
      // the asset really went into the archive
      const listing = spawnSync('unzip', ['-l', archive], { encoding: 'utf8' }).stdout
      expect(listing).toMatch(new RegExp(`\\b${300 * 1024 * 1024}\\b.*assets/video/big\\.webm`))
    },
    120_000,
  )

  // Incompressible files, so that every compressed entry is as big as its file: output held for
  // entries waiting their turn, or read whole, would show here. A production build, with the minifier.
  test.skipIf(!fs.existsSync('/usr/bin/time'))(
    `a build of 200 files of 1 MB each peaks under ${CEILING_MB} MB resident`,
    () => {
      const names = Array.from({ length: 200 }, (_, i) => `assets/pictures/set_${i % 8}/picture_${i}.png`)
      const folder = writeFixture({
        'project.json': { name: 'Many', 'build.startScene': 'Start' },
        'file-metas.json': metasFor(['assets/Start.zvsc', ...names]),
        'assets/Start.zvsc': START_SCENE,
      })
      dirs.push(folder)
      const noise = crypto.randomBytes(1024 * 1024)
      for (const [i, name] of names.entries()) {
        const file = path.join(folder, ...name.split('/'))
        fs.mkdirSync(path.dirname(file), { recursive: true })
        noise.writeUInt32LE(i, 0)
        fs.writeFileSync(file, noise)
      }
      const { peakMb, archive } = peakOfBuild(folder, [])
      expect(peakMb).toBeLessThan(CEILING_MB)
      expect(fs.statSync(archive).size).toBeGreaterThan(200 * 1024 * 1024)
      const check = spawnSync('unzip', ['-tq', archive], { encoding: 'utf8' })
      expect(check.status, check.stdout + check.stderr).toBe(0)
    },
    180_000,
  )
})
