// Archives come from outside (templates, imports, downloads from anywhere, and the preview's own
// build), so two things are checked before anything is written: every entry name may only name a
// file inside the target folder, and the archive may not unpack to more than the limits allow. The
// limits count the bytes actually inflated, never the sizes an entry declares, because those can lie;
// entries are inflated one at a time and a limit stops the inflating as soon as it is passed.

import type { ProjectPath } from './projectBackend'
import { isSafeName } from './projectPaths'
import { newProjectId } from './scaffold'

/** The project path an archive entry may be written to, or null when its name is refused. */
export function archiveEntryPath(entryName: string): ProjectPath | null {
  if (typeof entryName !== 'string' || entryName.length === 0) return null
  if (entryName.includes('\\') || entryName.startsWith('/') || /^[A-Za-z]:/.test(entryName)) return null
  const segments = entryName.split('/')
  return segments.every(isSafeName) ? segments : null
}

// --- limits -------------------------------------------------------------------------------------

export interface ArchiveLimits {
  /** Bytes all entries may unpack to together. */
  maxUnpackedBytes: number
  /** Entries (files and folders) an archive may hold. */
  maxEntries: number
  /** How many times its compressed size one entry may inflate to. */
  maxEntryRatio: number
  /**
   * Bytes any entry may inflate to whatever its ratio: small, very repetitive files (a JSON file of
   * blanks, an empty picture) compress far better than 1:200 and are no danger.
   */
  ratioAllowanceBytes: number
}

export const DEFAULT_ARCHIVE_LIMITS: Readonly<ArchiveLimits> = Object.freeze({
  maxUnpackedBytes: 4 * 1024 ** 3,
  maxEntries: 100_000,
  maxEntryRatio: 200,
  ratioAllowanceBytes: 1024 * 1024,
})

/** The largest root file (project.json, styles.json, variables.json, file-metas.json) that is read. */
export const MAX_ROOT_FILE_BYTES = 64 * 1024 * 1024

export type ArchiveLimitKind = 'unpackedSize' | 'entryCount' | 'entryRatio' | 'rootFileSize'

/** An archive refused for passing one of its limits; `allowed` is the limit that was passed. */
export class ArchiveLimitError extends Error {
  override readonly name = 'ArchiveLimitError'

  constructor(
    readonly limit: ArchiveLimitKind,
    readonly allowed: number,
    /** the entry being inflated when the limit was passed, when there was one */
    readonly entry: string | null = null,
  ) {
    super(`Archive refused: ${limit} limit of ${allowed} passed${entry ? ` at "${entry}"` : ''}`)
  }
}

export function isArchiveLimitError(err: unknown): err is ArchiveLimitError {
  return err instanceof ArchiveLimitError
}

// --- reading ------------------------------------------------------------------------------------

export type ArchiveData = Blob | ArrayBuffer | Uint8Array

export async function loadZip(data: ArchiveData) {
  const { default: JSZip } = await import('jszip')
  return JSZip.loadAsync(data)
}

type LoadedZip = Awaited<ReturnType<typeof loadZip>>
type ZipObject = LoadedZip['files'][string]

const EOCD_SIGNATURE = 0x06054b50
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50
const ZIP64_EOCD_SIGNATURE = 0x06064b50

/**
 * The entry count the archive's end record declares, read before the archive is parsed, so that an
 * archive of millions of entries is refused before a record is made for each. (A count lower than
 * the truth is no way round: the parser refuses a directory that does not hold what its end says.)
 * Null when no end record is found; the parser then reports the archive as broken.
 */
export function declaredEntryCount(bytes: Uint8Array): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  const earliest = Math.max(0, bytes.length - 22 - 0xffff)
  for (let at = bytes.length - 22; at >= earliest; at--) {
    if (view.getUint32(at, true) !== EOCD_SIGNATURE) continue
    const count = view.getUint16(at + 10, true)
    if (count !== 0xffff) return count
    const locator = at - 20
    if (locator < 0 || view.getUint32(locator, true) !== ZIP64_LOCATOR_SIGNATURE) return count
    const record = Number(view.getBigUint64(locator + 8, true))
    if (record + 56 > bytes.length || view.getUint32(record, true) !== ZIP64_EOCD_SIGNATURE) return count
    return Number(view.getBigUint64(record + 32, true))
  }
  return null
}

async function asBytes(data: ArchiveData): Promise<Uint8Array> {
  if (data instanceof Uint8Array) return data
  if (data instanceof ArrayBuffer) return new Uint8Array(data)
  return new Uint8Array(await data.arrayBuffer())
}

/** One entry of a bounded archive. */
export interface ArchiveEntry {
  /** The name as stored (JSZip tidies "../" out of its own `name`; the stored one is what is judged). */
  name: string
  dir: boolean
  /** Inflates the entry chunk by chunk, counted against the archive's limits. */
  chunks(): AsyncGenerator<Uint8Array>
  /** The whole entry; for entries that are needed whole (root files, a preview file). */
  bytes(): Promise<Uint8Array>
}

export interface BoundedArchive {
  entries: ArchiveEntry[]
  /** Bytes inflated so far, across every entry. */
  readonly unpacked: number
}

/** JSZip's stream of one entry's inflated bytes (not in its published types, but public in its code). */
interface InflateStream {
  on(event: 'data', callback: (chunk: Uint8Array) => void): InflateStream
  on(event: 'end', callback: () => void): InflateStream
  on(event: 'error', callback: (err: Error) => void): InflateStream
  pause(): InflateStream
  resume(): InflateStream
}

function compressedSizeOf(entry: ZipObject): number {
  const size = (entry as unknown as { _data?: { compressedSize?: unknown } })._data?.compressedSize
  return typeof size === 'number' && size >= 0 ? size : 0
}

export function concatChunks(chunks: Uint8Array[]): Uint8Array {
  if (chunks.length === 1) return chunks[0]
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0))
  let at = 0
  for (const c of chunks) {
    out.set(c, at)
    at += c.length
  }
  return out
}

/**
 * Opens an archive whose entries are inflated only when asked, one at a time, each stopped as soon as
 * the entry or the whole archive passes a limit (an `ArchiveLimitError`). Rejects with an
 * `ArchiveLimitError` at once when the archive holds too many entries, and with the parser's error
 * when it is not a zip.
 */
export async function openBoundedArchive(data: ArchiveData, limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS): Promise<BoundedArchive> {
  const bytes = await asBytes(data)
  const declared = declaredEntryCount(bytes)
  if (declared !== null && declared > limits.maxEntries) throw new ArchiveLimitError('entryCount', limits.maxEntries)
  const zip = await loadZip(bytes)
  const objects = Object.values(zip.files)
  if (objects.length > limits.maxEntries) throw new ArchiveLimitError('entryCount', limits.maxEntries)

  let unpacked = 0
  const entries = objects.map((object): ArchiveEntry => {
    const name = object.unsafeOriginalName ?? object.name
    async function* chunks(): AsyncGenerator<Uint8Array> {
      if (object.dir) return
      const entryAllowed = Math.max(limits.ratioAllowanceBytes, compressedSizeOf(object) * limits.maxEntryRatio)
      let entryBytes = 0
      const queue: Uint8Array[] = []
      let failure: unknown = null
      let ended = false
      let wake: (() => void) | null = null
      const stream = (object as unknown as { internalStream(type: 'uint8array'): InflateStream }).internalStream('uint8array')
      const notify = () => {
        const w = wake
        wake = null
        w?.()
      }
      stream.on('data', (chunk: Uint8Array) => {
        if (failure || ended) return
        entryBytes += chunk.length
        unpacked += chunk.length
        if (unpacked > limits.maxUnpackedBytes) failure = new ArchiveLimitError('unpackedSize', limits.maxUnpackedBytes, name)
        else if (entryBytes > entryAllowed) failure = new ArchiveLimitError('entryRatio', limits.maxEntryRatio, name)
        if (failure) {
          stream.pause()
        } else {
          queue.push(chunk)
          // Holds the inflating back while the consumer is behind, so that no more than a few
          // chunks wait in memory.
          if (queue.length > 8) stream.pause()
        }
        notify()
      })
      stream.on('error', (err: Error) => {
        failure ??= err
        notify()
      })
      stream.on('end', () => {
        ended = true
        notify()
      })
      stream.resume()
      try {
        for (;;) {
          if (queue.length > 0) {
            const next = queue.shift()!
            if (queue.length === 0 && !ended && !failure) stream.resume()
            yield next
            continue
          }
          if (failure) throw failure
          if (ended) return
          await new Promise<void>((resolve) => (wake = resolve))
        }
      } finally {
        if (!ended) stream.pause()
      }
    }
    return {
      name,
      dir: object.dir,
      chunks,
      async bytes() {
        const parts: Uint8Array[] = []
        for await (const c of chunks()) parts.push(c)
        return concatChunks(parts)
      },
    }
  })
  return {
    entries,
    get unpacked() {
      return unpacked
    },
  }
}

// --- project archives ---------------------------------------------------------------------------

export interface ArchiveTarget {
  /** Writes the bytes, creating missing folders. */
  writeBytes(path: ProjectPath, bytes: Uint8Array | Blob): Promise<void>
  /** Creates the folder and its missing parents. */
  makeFolder(path: ProjectPath): Promise<void>
  writeText(path: ProjectPath, text: string): Promise<void>
}

export interface ExtractionReport {
  written: string[]
  refused: string[]
}

/** An entry's bytes as something a backend can write without joining them into one more copy. */
function writable(chunks: Uint8Array[]): Uint8Array | Blob {
  if (chunks.length === 1) return chunks[0]
  if (chunks.length === 0) return new Uint8Array(0)
  return typeof Blob !== 'undefined' ? new Blob(chunks as BlobPart[]) : concatChunks(chunks)
}

/**
 * Writes every entry of a project archive into `target` (folder entries as empty folders, so a new
 * project has its standard folders even before anything is put in them), then rewrites project.json with the
 * new name, a fresh id and the archive's creation time (or now). Refused names are skipped with a
 * warning; a passed limit rejects with an `ArchiveLimitError` (the caller removes what was written).
 */
export async function extractProjectArchive(
  data: ArchiveData,
  target: ArchiveTarget,
  projectName: string,
  limits: ArchiveLimits = DEFAULT_ARCHIVE_LIMITS,
): Promise<ExtractionReport> {
  const archive = await openBoundedArchive(data, limits)
  const report: ExtractionReport = { written: [], refused: [] }
  let projectJson: Uint8Array | null = null
  for (const entry of archive.entries) {
    const path = archiveEntryPath(entry.dir ? entry.name.replace(/\/$/, '') : entry.name)
    if (!path) {
      console.warn('Skipped archive entry outside the project folder:', entry.name)
      report.refused.push(entry.name)
      continue
    }
    if (entry.dir) {
      await target.makeFolder(path)
      continue
    }
    const isProjectJson = path.length === 1 && path[0] === 'project.json'
    const chunks: Uint8Array[] = []
    let size = 0
    for await (const chunk of entry.chunks()) {
      size += chunk.length
      if (isProjectJson && size > MAX_ROOT_FILE_BYTES) throw new ArchiveLimitError('rootFileSize', MAX_ROOT_FILE_BYTES, entry.name)
      chunks.push(chunk)
    }
    if (isProjectJson) {
      projectJson = concatChunks(chunks)
      continue // written once, below, with its new name and id
    }
    await target.writeBytes(path, writable(chunks))
    report.written.push(path.join('/'))
  }
  let settings: Record<string, unknown> = {}
  if (projectJson) {
    try {
      const parsed = JSON.parse(new TextDecoder().decode(projectJson))
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) settings = parsed
    } catch {
      // an unreadable project.json in an archive starts over from an empty one
    }
  }
  settings.name = projectName
  settings.id = newProjectId()
  settings.created = typeof settings.created === 'number' ? settings.created : Date.now()
  await target.writeText(['project.json'], JSON.stringify(settings, null, 2))
  report.written.push('project.json')
  return report
}
