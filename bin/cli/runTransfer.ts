// `zarvok import` and `zarvok pack`: the editor's own story, pack and credits operations over the
// command line's file backend.
import fs from 'node:fs/promises'
import path from 'node:path'
import type { ProjectBackend, ProjectPath } from '../../editor/src/project/backends/projectBackend'
import { isSafeName, joinPath } from '../../editor/src/project/backends/projectPaths'
import { FILE_METAS_PATH, isIndexablePath, newFileMeta, parseFileMetas, serializeFileMetas } from '../../editor/src/project/fileMetas'
import { importStoryFile, storyKindOf } from '../../editor/src/narrative/import/storyImport'
import { nodeTwineReader } from '../../editor/src/narrative/import/nodeTwineReader'
import { MAX_STORY_FILE_BYTES } from '../../editor/src/narrative/import/importedChapter'
import { CREDITS_FILE, PACK_EXTENSION, creditsForDialog, importPackArchive, packArchiveBytes, type PackImportError } from '../../editor/src/project/packs/packArchive'
import type { ImportCommand, PackCommand } from './cliArgs'
import { NodeProjectBackend, writeFileAtomic } from './nodeProjectBackend'

export interface TransferIo {
  out(line: string): void
  err(line: string): void
  cwd: string
}

/** The largest file `import` reads: packs are bounded by their own limits once open, but not above this. */
const MAX_IMPORT_FILE_BYTES = 2 * 1024 ** 3

/**
 * Adds index entries for new files, as the editor does when it creates one. An index that is missing
 * or cannot be used is left alone: the editor builds or offers to rebuild it when the project opens.
 */
async function registerFiles(backend: ProjectBackend, paths: ProjectPath[]): Promise<void> {
  let stored: unknown
  try {
    stored = await backend.readFile(FILE_METAS_PATH)
  } catch {
    return
  }
  const metas = parseFileMetas(stored)
  if (!metas) return
  const known = new Set(metas.map((m) => m.path))
  const added = paths.filter(isIndexablePath).filter((p) => !known.has(joinPath(p)))
  if (added.length === 0) return
  await backend.writeFile(FILE_METAS_PATH, JSON.stringify(serializeFileMetas([...metas, ...added.map(newFileMeta)]), null, 2))
}

async function listFiles(backend: ProjectBackend, folder: ProjectPath, out: ProjectPath[] = []): Promise<ProjectPath[]> {
  for (const entry of await backend.readDir(folder)) {
    if (entry.kind === 'directory') await listFiles(backend, entry.fullPath, out)
    else out.push(entry.fullPath)
  }
  return out
}

async function openProject(folder: string, io: TransferIo): Promise<NodeProjectBackend | null> {
  const backend = new NodeProjectBackend()
  if (!(await backend.openProject(path.resolve(io.cwd, folder)))) {
    io.err(`zarvok: "${folder}" is not a folder`)
    return null
  }
  return backend
}

function packFailure(error: PackImportError): string {
  switch (error.reason) {
    case 'noProject':
      return 'No project is open.'
    case 'notZip':
      return 'Not a valid zip/pack file.'
    case 'empty':
      return 'The pack is empty.'
    case 'limit':
      return `the archive passes its ${error.limit} limit of ${error.allowed}`
    case 'write':
      return error.message
  }
}

export async function runImport(args: ImportCommand, io: TransferIo): Promise<number> {
  const backend = await openProject(args.folder, io)
  if (!backend) return 2
  let status = 0
  for (const file of args.files) {
    const at = path.resolve(io.cwd, file)
    const name = path.basename(at)
    const lower = name.toLowerCase()
    const isPack = lower.endsWith(`.${PACK_EXTENSION}`) || lower.endsWith('.zip')
    const kind = isPack ? null : storyKindOf(name)
    if (!isPack && (kind === null || lower.endsWith('.txt'))) {
      io.err(`zarvok: ${file}: not a Twine story (.twee, .tw, .html), Ren'Py script (.rpy) or pack (.zv-pack, .zip)`)
      status = 1
      continue
    }
    let bytes: Uint8Array
    try {
      const size = (await fs.stat(at)).size
      const limit = isPack ? MAX_IMPORT_FILE_BYTES : MAX_STORY_FILE_BYTES
      if (size > limit) throw new Error(`larger than ${Math.round(limit / 1024 ** 2)} MiB`)
      bytes = new Uint8Array(await fs.readFile(at))
    } catch (e) {
      io.err(`zarvok: ${file}: ${e instanceof Error ? e.message : String(e)}`)
      status = 1
      continue
    }
    if (isPack) {
      const result = await importPackArchive(backend, name, bytes)
      if (!result.ok) {
        io.err(`zarvok: ${file}: ${packFailure(result.error)}`)
        status = 1
        continue
      }
      const written = await listFiles(backend, ['assets', result.folderName])
      await registerFiles(backend, written)
      for (const p of written) io.out(`Wrote ${joinPath(p)}`)
      for (const refused of result.refused) io.err(`zarvok: ${file}: skipped "${refused}", whose name leads outside the pack folder`)
      if (!result.credits) io.out(`No ${CREDITS_FILE} in ${file}, so this may not be a Zarvok pack.`)
      continue
    }
    const result = await importStoryFile({ backend, register: (paths) => registerFiles(backend, paths) }, name, bytes, nodeTwineReader, kind)
    if (!result.ok) {
      io.err(`zarvok: ${file}: ${result.error}`)
      status = 1
      continue
    }
    io.out(`Wrote ${result.chapterPath}`)
    for (const c of result.characters) io.out(`Wrote ${c}`)
    for (const c of result.keptCharacters) io.out(`Kept ${c} (already there)`)
  }
  return status
}

export async function runPack(args: PackCommand, io: TransferIo): Promise<number> {
  const backend = await openProject(args.folder, io)
  if (!backend) return 2
  const inner = args.packFolder.split(/[\\/]+/).filter(Boolean)
  if (inner[0] === 'assets') inner.shift()
  if (inner.length === 0 || !inner.every(isSafeName)) {
    io.err(`zarvok: "${args.packFolder}" is not a folder below assets`)
    return 1
  }
  const folder = ['assets', ...inner]
  const stat = await backend.stat(folder)
  if (stat?.kind !== 'directory') {
    io.err(`zarvok: "${joinPath(folder)}" is not a folder of the project`)
    return 1
  }
  const name = folder[folder.length - 1]
  try {
    let stored: Record<string, unknown> | null = null
    try {
      const value = await backend.readFile<unknown>([...folder, CREDITS_FILE])
      stored = value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null
    } catch {
      stored = null
    }
    const settings = ((await backend.readFile<Record<string, unknown>>(['project.json']).catch(() => null)) ?? {}) as Record<string, unknown>
    const credits = creditsForDialog(name, stored, { author: settings['project.author'], generativeAIUsed: settings['project.generativeAIUsed'] }, Date.now())
    await backend.writeFile([...folder, CREDITS_FILE], JSON.stringify(credits, null, 2))
    await registerFiles(backend, [[...folder, CREDITS_FILE]])
    const out = path.resolve(io.cwd, args.out ?? `${name}.${PACK_EXTENSION}`)
    await writeFileAtomic(out, await packArchiveBytes(backend, folder))
    io.out(`Wrote ${joinPath([...folder, CREDITS_FILE])}`)
    io.out(`Wrote ${out}`)
    return 0
  } catch (e) {
    io.err(`zarvok: could not pack ${joinPath(folder)}: ${e instanceof Error ? e.message : String(e)}`)
    return 1
  }
}
