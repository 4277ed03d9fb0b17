// What every backend must do with files, written once as a table of cases and run against each
// storage: in memory and over a fake host in unit tests, on the local disk for the command line, in
// Chromium's private storage and through a folder handle, and through the real desktop host. It
// depends on no test framework, so a test page can run it in a browser or a web view and hand the
// outcome back as plain JSON.

import type { BackendErrorCode, ProjectBackend, ProjectPath } from '../projectBackend'

export interface ContractSubject {
  /** A backend with a fresh, empty project folder open. */
  open(): Promise<ProjectBackend>
  /** A backend of the same kind with no project open. */
  closed(): ProjectBackend
}

export interface ContractCase {
  name: string
  run(subject: ContractSubject): Promise<void>
}

export interface ContractOutcome {
  name: string
  /** the failure, or absent when the case passed */
  error?: string
}

class ContractFailure extends Error {}

function fail(message: string): never {
  throw new ContractFailure(message)
}

function same(actual: unknown, expected: unknown, what: string): void {
  const a = JSON.stringify(actual)
  const e = JSON.stringify(expected)
  if (a !== e) fail(`${what}: expected ${e}, got ${a}`)
}

function ok(condition: boolean, what: string): void {
  if (!condition) fail(what)
}

/** Awaits a promise that must reject with a `BackendError` of this code (any code when null). */
async function rejects(promise: Promise<unknown>, code: BackendErrorCode | null, what: string): Promise<void> {
  let outcome: unknown
  try {
    outcome = await promise
  } catch (err) {
    const e = err as { name?: string; code?: string; message?: string; path?: unknown }
    if (e?.name !== 'BackendError') fail(`${what}: rejected with ${e?.name ?? typeof err} "${e?.message ?? String(err)}", not a BackendError`)
    if (code !== null && e.code !== code) fail(`${what}: error code ${e.code}, expected ${code} ("${e.message}")`)
    if (typeof e.path !== 'string') fail(`${what}: the error carries no path`)
    return
  }
  fail(`${what}: resolved with ${JSON.stringify(outcome)} instead of rejecting with ${code ?? 'a BackendError'}`)
}

const text = (bytes: Uint8Array | null) => (bytes === null ? null : new TextDecoder().decode(bytes))
const sorted = (names: string[]) => [...names].sort()
const names = async (b: ProjectBackend, path: ProjectPath) => sorted((await b.readDir(path)).map((e) => `${e.name}:${e.kind}`))
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms))

const BAD_PATHS: ProjectPath[] = [['..', 'outside.txt'], ['assets', '..', '..', 'x'], ['a/b.txt'], ['a\\b.txt'], ['', 'x.txt'], ['.'], ['assets', 'nul\u0000.txt']]

export const backendContract: ContractCase[] = [
  {
    name: 'missing data is no failure: reads give null, listings give [], stat gives null, removal does nothing',
    async run(s) {
      const b = await s.open()
      same(await b.readFile(['missing.json']), null, 'readFile of a missing file')
      same(await b.readFileRaw(['assets', 'no', 'such', 'file.txt']), null, 'readFileRaw below missing folders')
      same(await b.readFileBlob(['missing.png']), null, 'readFileBlob of a missing file')
      same(await b.readDir(['no', 'such', 'folder']), [], 'readDir of a missing folder')
      same(await b.stat(['missing.txt']), null, 'stat of a missing entry')
      same(await b.fileExists(['missing.txt']), false, 'fileExists of a missing entry')
      same(await b.getFileUrl(['missing.png']), null, 'getFileUrl of a missing file')
      await b.deleteEntry(['missing.txt'])
      await b.deleteEntry(['no', 'such', 'folder'])
      await b.createFolder(['assets', 'folder'])
      same(await b.readFileRaw(['assets', 'folder']), null, 'reading a folder as a file')
      await b.writeFile(['a-file.txt'], 'x')
      same(await b.readDir(['a-file.txt']), [], 'listing a file as a folder')
    },
  },
  {
    name: 'a file that is not valid JSON rejects with "unparsable", distinct from a missing one',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['broken.json'], '{ "a": 1,')
      await rejects(b.readFile(['broken.json']), 'unparsable', 'readFile of broken JSON')
      same(await b.readFileRaw(['broken.json']), '{ "a": 1,', 'the raw text of broken JSON')
      await b.writeFile(['fine.json'], '[1, {"b": null}]')
      same(await b.readFile(['fine.json']), [1, { b: null }], 'readFile of valid JSON')
      await b.writeFile(['empty.json'], '')
      await rejects(b.readFile(['empty.json']), 'unparsable', 'readFile of an empty file')
    },
  },
  {
    name: 'path segments that could leave the project folder reject with "invalidPath" and touch nothing',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'keep.txt'], 'K')
      for (const bad of BAD_PATHS) {
        const label = JSON.stringify(bad)
        await rejects(b.readFileRaw(bad), 'invalidPath', `read ${label}`)
        await rejects(b.writeFile(bad, 'X'), 'invalidPath', `write ${label}`)
        await rejects(b.readDir(bad), 'invalidPath', `list ${label}`)
        await rejects(b.stat(bad), 'invalidPath', `stat ${label}`)
        await rejects(b.deleteEntry(bad), 'invalidPath', `delete ${label}`)
        await rejects(b.createFolder(bad), 'invalidPath', `make folder ${label}`)
      }
      await rejects(b.renameEntry(['assets', 'keep.txt'], '../keep.txt'), 'invalidPath', 'rename to a name with a separator')
      await rejects(b.renameEntry(['assets', 'keep.txt'], '..'), 'invalidPath', 'rename to ".."')
      await rejects(b.uploadFile(['assets'], { name: '../up.txt', arrayBuffer: async () => new ArrayBuffer(1) }), 'invalidPath', 'upload under a name with a separator')
      await rejects(b.deleteEntry([]), 'invalidPath', 'deleting the project folder')
      await rejects(b.writeFile([], 'X'), 'invalidPath', 'writing over the project folder')
      same(await names(b, []), ['assets:directory'], 'the project after refused operations')
      same(await names(b, ['assets']), ['keep.txt:file'], 'assets after refused operations')
    },
  },
  {
    name: 'without an open project every file operation rejects with "noProject"',
    async run(s) {
      const b = s.closed()
      ok(!b.isOpen(), 'the closed backend says it is not open')
      await rejects(b.readFile(['project.json']), 'noProject', 'readFile')
      await rejects(b.readFileBlob(['project.json']), 'noProject', 'readFileBlob')
      await rejects(b.writeFile(['project.json'], {}), 'noProject', 'writeFile')
      await rejects(b.readDir([]), 'noProject', 'readDir')
      await rejects(b.stat(['project.json']), 'noProject', 'stat')
      await rejects(b.deleteEntry(['x']), 'noProject', 'deleteEntry')
      await rejects(b.renameEntry(['x'], 'y'), 'noProject', 'renameEntry')
    },
  },
  {
    name: 'writes create missing folders; text stays as given, other values become two-space JSON, bytes stay exact',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'deep', 'er', 'doc.json'], { a: 1, list: [true] })
      same(await b.readFileRaw(['assets', 'deep', 'er', 'doc.json']), '{\n  "a": 1,\n  "list": [\n    true\n  ]\n}', 'a value written as JSON')
      await b.writeFile(['assets', 'deep', 'pic.png'], new Uint8Array([0, 137, 80, 255]))
      same(Array.from((await b.readFileBlob(['assets', 'deep', 'pic.png']))!), [0, 137, 80, 255], 'bytes')
      await b.writeFile(['assets', 'deep', 'buffer.bin'], new Uint8Array([7, 8]).buffer)
      same(Array.from((await b.readFileBlob(['assets', 'deep', 'buffer.bin']))!), [7, 8], 'an ArrayBuffer')
      await b.writeFile(['assets', 'deep', 'blob.bin'], new Blob([new Uint8Array([9])]))
      same(Array.from((await b.readFileBlob(['assets', 'deep', 'blob.bin']))!), [9], 'a Blob')
      await b.createFile(['assets', 'deep'], 'note.txt')
      same(await b.readFileRaw(['assets', 'deep', 'note.txt']), '', 'a created file without text')
      await b.writeFile(['Ünïcode ✓ name.txt'], 'käse — ✓ 🎲')
      same(await b.readFileRaw(['Ünïcode ✓ name.txt']), 'käse — ✓ 🎲', 'UTF-8 text under a non-ASCII name')
      same(await b.fileExists(['assets', 'deep']), true, 'fileExists of a folder')
    },
  },
  {
    name: 'a write replaces the whole content at once; writing onto a folder or below a file rejects and changes nothing',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['doc.txt'], 'a long first version of the document'.repeat(200))
      await b.writeFile(['doc.txt'], 'short')
      same(await b.readFileRaw(['doc.txt']), 'short', 'the content after a shorter rewrite')
      same((await b.stat(['doc.txt']))?.size, 5, 'the size after a shorter rewrite')
      same(await names(b, []), ['doc.txt:file'], 'no temporary file is left beside it')
      await b.writeFile(['folder', 'inside.txt'], 'I')
      await rejects(b.writeFile(['folder'], 'X'), null, 'writing onto a folder')
      same(await b.readFileRaw(['folder', 'inside.txt']), 'I', 'the folder content after the refused write')
      await b.writeFile(['blocker'], 'a file where a folder is wanted')
      await rejects(b.writeFile(['blocker', 'sub', 'x.txt'], 'X'), null, 'writing below a file')
      await rejects(b.createFolder(['blocker', 'inner']), null, 'making a folder below a file')
      await rejects(b.uploadFile(['blocker'], { name: 'x.png', arrayBuffer: async () => new ArrayBuffer(1) }), null, 'uploading below a file')
      same(await b.readFileRaw(['blocker']), 'a file where a folder is wanted', 'the file in the way')
    },
  },
  {
    name: 'stat gives kind, size and a modification time that moves on write',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'a.txt'], 'abc')
      const first = await b.stat(['assets', 'a.txt'])
      ok(first !== null && first.kind === 'file' && first.size === 3, `stat of a 3-byte file: ${JSON.stringify(first)}`)
      ok(first!.modified > 0, 'a file has a modification time')
      same((await b.stat(['assets']))?.kind, 'directory', 'stat of a folder')
      same((await b.stat([]))?.kind, 'directory', 'stat of the project folder')
      // coarse file-system clocks count whole milliseconds or more; step past them
      await pause(1100)
      await b.writeFile(['assets', 'a.txt'], 'abcdef')
      const second = await b.stat(['assets', 'a.txt'])
      same(second?.size, 6, 'the size after a rewrite')
      ok(second!.modified > first!.modified, `the time moves on write: ${first!.modified} then ${second!.modified}`)
    },
  },
  {
    name: 'a listing describes each entry: name, kind, paths, id, and size and time for files',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'pics', 'a.png'], new Uint8Array([1, 2, 3]))
      await b.createFolder(['assets', 'pics', 'empty'])
      const listing = (await b.readDir(['assets', 'pics'])).sort((x, y) => x.name.localeCompare(y.name))
      same(
        listing.map((e) => [e.name, e.kind, e.id, e.fullPath, e.containingPath]),
        [
          ['a.png', 'file', 'assets/pics/a.png', ['assets', 'pics', 'a.png'], ['assets', 'pics']],
          ['empty', 'directory', 'assets/pics/empty', ['assets', 'pics', 'empty'], ['assets', 'pics']],
        ],
        'the listing',
      )
      same(listing[0].size, 3, 'the size of a listed file')
      ok((listing[0].modified ?? 0) > 0, 'a listed file has a time')
      same(listing[1].size, undefined, 'a listed folder has no size')
      same(await names(b, []), ['assets:directory'], 'the root listing')
    },
  },
  {
    name: 'renaming moves files and whole folders within their folder; a taken name rejects with "exists"',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'images', 'a.png'], 'A')
      await b.writeFile(['assets', 'images', 'sub', 'b.png'], 'B')
      await b.createFolder(['assets', 'images', 'sub', 'empty'])
      await b.writeFile(['assets', 'taken.txt'], 'T')
      await b.renameEntry(['assets', 'images'], 'pictures')
      same(await b.readFileRaw(['assets', 'pictures', 'sub', 'b.png']), 'B', 'a file deep in a renamed folder')
      same(await names(b, ['assets', 'pictures', 'sub']), ['b.png:file', 'empty:directory'], 'the renamed folder keeps empty folders')
      same(await b.stat(['assets', 'images']), null, 'the old folder is gone')
      await b.renameEntry(['assets', 'pictures', 'a.png'], 'c.png')
      same(await names(b, ['assets', 'pictures']), ['c.png:file', 'sub:directory'], 'a renamed file')
      await rejects(b.renameEntry(['assets', 'pictures'], 'taken.txt'), 'exists', 'renaming a folder onto a file')
      await rejects(b.renameEntry(['assets', 'taken.txt'], 'pictures'), 'exists', 'renaming a file onto a folder')
      await b.writeFile(['assets', 'other.txt'], 'O')
      await rejects(b.renameEntry(['assets', 'other.txt'], 'taken.txt'), 'exists', 'renaming a file onto a file')
      same(await b.readFileRaw(['assets', 'taken.txt']), 'T', 'the taken file is untouched')
      same(await b.readFileRaw(['assets', 'other.txt']), 'O', 'the refused source is untouched')
      await rejects(b.renameEntry(['assets', 'gone.txt'], 'new.txt'), 'notFound', 'renaming what is not there')
      await b.renameEntry(['assets', 'other.txt'], 'other.txt')
      same(await b.readFileRaw(['assets', 'other.txt']), 'O', 'renaming to the same name changes nothing')
    },
  },
  {
    name: 'removing deletes files and whole folders; a non-empty folder without recursion rejects',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'a.txt'], 'A')
      await b.writeFile(['assets', 'tree', 'x', 'y.txt'], 'Y')
      await rejects(b.deleteEntry(['assets', 'tree'], false), null, 'removing a non-empty folder without recursion')
      same(await b.readFileRaw(['assets', 'tree', 'x', 'y.txt']), 'Y', 'the folder after a refused removal')
      await b.deleteEntry(['assets', 'a.txt'], false)
      await b.deleteEntry(['assets', 'tree'])
      same(await names(b, ['assets']), [], 'assets after removals')
      await b.createFolder(['assets', 'empty'])
      await b.deleteEntry(['assets', 'empty'], false)
      same(await b.fileExists(['assets', 'empty']), false, 'an empty folder removed without recursion')
    },
  },
  {
    name: 'copies, uploads, file URLs and the project archive are built on the same primitives',
    async run(s) {
      const b = await s.open()
      await b.writeFile(['assets', 'a.bin'], new Uint8Array([1, 2, 3]))
      await b.copyFile(['assets', 'a.bin'], ['assets', 'copies', 'b.bin'])
      same(Array.from((await b.readFileBlob(['assets', 'copies', 'b.bin']))!), [1, 2, 3], 'a copied file')
      await rejects(b.copyFile(['assets', 'none.bin'], ['assets', 'c.bin']), 'notFound', 'copying what is not there')
      await b.uploadFile(['assets', 'uploads'], { name: 'hero pic.png', arrayBuffer: async () => new Uint8Array([137, 80]).buffer })
      same(Array.from((await b.readFileBlob(['assets', 'uploads', 'hero pic.png']))!), [137, 80], 'an uploaded file')
      const url = await b.getFileUrl(['assets', 'uploads', 'hero pic.png'])
      ok(typeof url === 'string', 'a URL for a file')
      // The desktop host serves the project's files by address; other backends hand out object URLs.
      if (!url!.startsWith('blob:')) {
        const served = await fetch(url!)
        same(Array.from(new Uint8Array(await served.arrayBuffer())), [137, 80], `the bytes served at ${url}`)
      }
      b.revokeFileUrl(url!)
      const { default: JSZip } = await import('jszip')
      const zip = await JSZip.loadAsync(await b.projectArchive())
      same(
        Object.values(zip.files).filter((f) => !f.dir).map((f) => f.name).sort(),
        ['assets/a.bin', 'assets/copies/b.bin', 'assets/uploads/hero pic.png'],
        'the project archive',
      )
      same(text(await zip.file('assets/copies/b.bin')!.async('uint8array')), text(new Uint8Array([1, 2, 3])), 'archived bytes')
    },
  },
]

/** Runs every case (or those named) and reports each outcome; a case never stops the others. */
export async function runContract(subject: ContractSubject, only?: readonly string[]): Promise<ContractOutcome[]> {
  const outcomes: ContractOutcome[] = []
  for (const c of backendContract) {
    if (only && !only.includes(c.name)) continue
    try {
      await c.run(subject)
      outcomes.push({ name: c.name })
    } catch (err) {
      const e = err as { message?: string; stack?: string }
      outcomes.push({ name: c.name, error: err instanceof ContractFailure ? e.message : `${e?.message ?? String(err)}\n${e?.stack ?? ''}` })
    }
  }
  return outcomes
}
