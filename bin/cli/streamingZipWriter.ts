// The command line's archive writer. Entries are independent, so several are compressed at once:
// node's zlib streams run DEFLATE (level 6) on libuv's thread pool, so the parallel work needs no
// worker threads, and with them none of the heaps and garbage each worker would hold. The main
// thread reads each project file in pieces into a buffer it reuses (CRC-32 as the bytes pass) and
// writes finished entries to the destination in plan order as soon as each one's turn comes.
//
// Memory stays bounded whatever the project's size: compressed output bigger than `holdBytes` waits
// in a spill file beside the destination rather than in memory, and entries are started ahead of
// the one being written only while the output they may hold in memory fits in `windowBytes`.
import fs from 'node:fs/promises'
import os from 'node:os'
import path from 'node:path'
import zlib from 'node:zlib'
import type { ProjectPath } from '../../editor/src/project/backends/projectBackend'
import {
  ArchiveSourceMissing,
  entrySize,
  type ArchiveEntry,
  type ArchiveSource,
  type ArchiveWriteContext,
  type ArchiveWriter,
} from '../../editor/src/build/archive/archivePlan'
import { centralHeader, endRecords, localHeader, METHOD_DEFLATE, METHOD_STORE, type WrittenEntry, type ZipLayout } from '../../editor/src/build/archive/zipRecords'
import { throughTemporaryFile } from './nodeProjectBackend'

export interface StreamingZipOptions {
  destination: string
  /** The file on disk behind a project path (already checked to stay inside the project). */
  diskPath(path: ProjectPath): string
  /** Entries compressed at once. */
  parallel?: number
  /** Compressed output held in memory per entry before it goes to a spill file. */
  holdBytes?: number
  /** What the entries started ahead of the one being written may hold in memory, together. */
  windowBytes?: number
  /** Values at or above this go into ZIP64 fields (tests lower it). */
  zip64From?: number
}

interface Compressed {
  crc: number
  size: number
  compressedSize: number
  chunks: Buffer[]
  spill?: string
}

/** The size of the pieces files are read, deflated and copied in. */
const PIECE = 256 * 1024
const MISSING_CODES = new Set(['ENOENT', 'EISDIR', 'EACCES', 'ENOTDIR'])

/** Buffers of PIECE bytes handed out to one compression or copy at a time and then reused. */
class PiecePool {
  private readonly free: Buffer[] = []
  take(): Buffer {
    return this.free.pop() ?? Buffer.allocUnsafeSlow(PIECE)
  }
  give(buffer: Buffer) {
    this.free.push(buffer)
  }
}

function writeInto(stream: zlib.DeflateRaw, piece: Buffer): Promise<void> {
  // the callback comes once zlib has consumed the piece, so that its buffer can be read into again
  return new Promise((resolve, reject) => stream.write(piece, (e) => (e ? reject(e) : resolve())))
}

async function compress(
  source: ArchiveSource,
  diskPath: (path: ProjectPath) => string,
  spillPath: string,
  holdBytes: number,
  pieces: PiecePool,
): Promise<Compressed> {
  const deflate = zlib.createDeflateRaw({ level: 6, chunkSize: 64 * 1024 })
  const result: Compressed = { crc: 0, size: 0, compressedSize: 0, chunks: [] }
  let held = 0
  const drained = (async () => {
    let spillFile: fs.FileHandle | null = null
    try {
      for await (const chunk of deflate as AsyncIterable<Buffer>) {
        result.compressedSize += chunk.length
        if (!spillFile && held + chunk.length > holdBytes) {
          result.spill = spillPath
          spillFile = await fs.open(spillPath, 'w')
          if (result.chunks.length > 0) await spillFile.writev(result.chunks)
          result.chunks = []
        }
        if (spillFile) await spillFile.write(chunk)
        else {
          result.chunks.push(chunk)
          held += chunk.length
        }
      }
    } finally {
      await spillFile?.close()
    }
  })()
  // a failure while draining must also stop the input side, which may be waiting on zlib
  drained.catch((e) => deflate.destroy(e))
  try {
    if (source.kind === 'bytes') {
      result.crc = zlib.crc32(source.bytes)
      result.size = source.bytes.byteLength
      if (source.bytes.byteLength > 0) await writeInto(deflate, Buffer.from(source.bytes.buffer, source.bytes.byteOffset, source.bytes.byteLength))
    } else {
      let file: fs.FileHandle
      try {
        file = await fs.open(diskPath(source.path), 'r')
      } catch (e) {
        if (MISSING_CODES.has((e as NodeJS.ErrnoException).code ?? '')) throw new ArchiveSourceMissing(source.path)
        throw e
      }
      const piece = pieces.take()
      try {
        for (;;) {
          const { bytesRead } = await file.read(piece, 0, PIECE, null).catch((e: NodeJS.ErrnoException) => {
            throw MISSING_CODES.has(e.code ?? '') ? new ArchiveSourceMissing(source.path) : e
          })
          if (bytesRead === 0) break
          const read = piece.subarray(0, bytesRead)
          result.crc = zlib.crc32(read, result.crc)
          result.size += bytesRead
          await writeInto(deflate, read)
        }
      } finally {
        pieces.give(piece)
        await file.close()
      }
    }
    deflate.end()
  } catch (e) {
    deflate.destroy()
    await drained.catch(() => undefined)
    if (result.spill) await fs.rm(result.spill, { force: true })
    throw e
  }
  await drained
  return result
}

export function streamingZipWriter(options: StreamingZipOptions): ArchiveWriter<{ size: number; path: string }> {
  // more than the cores only queues on the thread pool; fewer leaves cores idle
  const parallel = Math.max(1, options.parallel ?? Math.min(os.availableParallelism(), 4))
  const holdBytes = options.holdBytes ?? 2 * 1024 * 1024
  const windowBytes = Math.max(holdBytes, options.windowBytes ?? 8 * 1024 * 1024)
  return {
    async write(entries: readonly ArchiveEntry[], context: ArchiveWriteContext) {
      const layout: ZipLayout = { date: context.date, zip64From: options.zip64From }
      const total = entries.reduce((sum, e) => sum + entrySize(e), 0)
      const folder = path.dirname(path.resolve(options.destination))
      await fs.mkdir(folder, { recursive: true })
      // beside the destination, not in the temporary folder, which may be held in memory
      const spillDir = await fs.mkdtemp(path.join(folder, '.zarvok-deflate-'))
      const pieces = new PiecePool()
      const started = new Map<number, Promise<Compressed>>()
      // what each started, unwritten entry may hold in memory
      const reserved = new Map<number, number>()
      let reservedBytes = 0
      let running = 0
      let nextToStart = 0
      let nextToWrite = 0
      const startMore = () => {
        while (nextToStart < entries.length && running < parallel) {
          const i = nextToStart
          const entry = entries[i]
          if (entry.folder) {
            nextToStart++
            continue
          }
          const claim = Math.min(entrySize(entry), holdBytes)
          // the entry being written always gets its turn, whatever the window holds
          if (i !== nextToWrite && reservedBytes + claim > windowBytes) return
          nextToStart++
          reserved.set(i, claim)
          reservedBytes += claim
          running++
          const done = compress(entry.source, options.diskPath, path.join(spillDir, `${i}.deflate`), holdBytes, pieces).finally(() => {
            running--
            startMore()
          })
          // a failure is reported when its entry's turn comes; until then it must not count as unhandled
          done.catch(() => undefined)
          started.set(i, done)
        }
      }
      let size = 0
      try {
        await throughTemporaryFile(path.resolve(options.destination), async (temp) => {
          const out = await fs.open(temp, 'w')
          const put = async (bytes: Uint8Array) => {
            await out.write(bytes)
            size += bytes.length
          }
          try {
            const central: Uint8Array[] = []
            let done = 0
            for (let i = 0; i < entries.length; i++) {
              nextToWrite = i
              startMore()
              const entry = entries[i]
              const packed: Compressed = entry.folder ? { crc: 0, size: 0, compressedSize: 0, chunks: [] } : await started.get(i)!
              started.delete(i)
              // empty files and folders are stored, as they always were
              const method = packed.size === 0 ? METHOD_STORE : METHOD_DEFLATE
              const written: WrittenEntry = {
                name: entry.name,
                folder: entry.folder,
                mode: entry.mode,
                method,
                crc: packed.crc,
                size: packed.size,
                compressedSize: method === METHOD_STORE ? 0 : packed.compressedSize,
                offset: size,
              }
              await put(localHeader(written, layout))
              if (method === METHOD_DEFLATE) {
                if (packed.chunks.length > 0) {
                  await out.writev(packed.chunks)
                  size += packed.chunks.reduce((sum, c) => sum + c.length, 0)
                }
                if (packed.spill) await copyInto(packed.spill, put, pieces)
              }
              packed.chunks = []
              if (packed.spill) await fs.rm(packed.spill, { force: true })
              reservedBytes -= reserved.get(i) ?? 0
              reserved.delete(i)
              central.push(centralHeader(written, layout))
              done += packed.size
              context.onProgress(total > 0 ? Math.floor((done / total) * 100) : 100)
            }
            const directoryOffset = size
            for (const record of central) await put(record)
            await put(endRecords(entries.length, directoryOffset, size - directoryOffset, layout))
          } finally {
            await out.close()
          }
        })
      } finally {
        // nothing more starts, and what is still running finishes before its spill folder goes
        nextToStart = entries.length
        await Promise.allSettled(started.values())
        await fs.rm(spillDir, { recursive: true, force: true })
      }
      return { size, path: path.resolve(options.destination) }
    },
  }
}

async function copyInto(file: string, put: (bytes: Uint8Array) => Promise<void>, pieces: PiecePool): Promise<void> {
  const from = await fs.open(file, 'r')
  const piece = pieces.take()
  try {
    for (;;) {
      const { bytesRead } = await from.read(piece, 0, PIECE, null)
      if (bytesRead === 0) break
      await put(piece.subarray(0, bytesRead))
    }
  } finally {
    pieces.give(piece)
    await from.close()
  }
}
