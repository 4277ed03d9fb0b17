// The command line's archive writer. Entries are independent, so worker threads compress several at
// once (DEFLATE level 6, CRC-32 as the bytes pass), each reading its project file from disk itself;
// the main thread writes finished entries to the destination in plan order as soon as each one's
// turn comes. Memory stays bounded whatever the project's size: a file streams through deflate in
// 1 MiB pieces, and compressed output bigger than `holdBytes` waits in a spill file beside the
// destination rather than in memory, while at most `ahead` entries are in flight past the one being written.
import fs from 'node:fs/promises'
import { createReadStream } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { Worker } from 'node:worker_threads'
import type { ProjectPath } from '../../editor/src/project/backends/projectBackend'
import {
  ArchiveSourceMissing,
  entrySize,
  type ArchiveEntry,
  type ArchiveWriteContext,
  type ArchiveWriter,
} from '../../editor/src/build/archive/archivePlan'
import { centralHeader, endRecords, localHeader, METHOD_DEFLATE, METHOD_STORE, type WrittenEntry, type ZipLayout } from '../../editor/src/build/archive/zipRecords'
import { throughTemporaryFile } from './nodeProjectBackend'

export interface StreamingZipOptions {
  destination: string
  /** The file on disk behind a project path (already checked to stay inside the project). */
  diskPath(path: ProjectPath): string
  workers?: number
  /** Compressed output held in memory per entry before it goes to a spill file. */
  holdBytes?: number
  /** Values at or above this go into ZIP64 fields (tests lower it). */
  zip64From?: number
}

interface Compressed {
  crc: number
  size: number
  compressedSize: number
  chunks?: Uint8Array[]
  spill?: string
}

interface Job {
  id: number
  file?: string
  bytes?: Uint8Array
  spillDir: string
  holdBytes: number
}

// Plain CommonJS, so that the worker runs the same from the TypeScript sources and from the bundle.
const WORKER_SOURCE = `
const { parentPort } = require('node:worker_threads')
const fs = require('node:fs')
const zlib = require('node:zlib')
const path = require('node:path')
const { Readable, Transform } = require('node:stream')
const { pipeline } = require('node:stream/promises')

async function compress(job) {
  let crc = 0, size = 0, compressedSize = 0, held = 0
  let chunks = []
  let spill = null, spillFile = null
  const source = job.file
    ? fs.createReadStream(job.file, { highWaterMark: 1 << 20 })
    : Readable.from([Buffer.from(job.bytes.buffer, job.bytes.byteOffset, job.bytes.byteLength)])
  const counted = new Transform({
    transform(chunk, _encoding, done) {
      crc = zlib.crc32(chunk, crc)
      size += chunk.length
      done(null, chunk)
    },
  })
  try {
    await pipeline(source, counted, zlib.createDeflateRaw({ level: 6 }), async (deflated) => {
      for await (const chunk of deflated) {
        compressedSize += chunk.length
        if (!spillFile && held + chunk.length > job.holdBytes) {
          spill = path.join(job.spillDir, job.id + '.deflate')
          spillFile = await fs.promises.open(spill, 'w')
          for (const c of chunks) await spillFile.write(c)
          chunks = []
        }
        if (spillFile) await spillFile.write(chunk)
        else {
          chunks.push(chunk)
          held += chunk.length
        }
      }
    })
  } finally {
    if (spillFile) await spillFile.close()
  }
  if (spill) return { id: job.id, crc, size, compressedSize, spill }
  // one buffer of its own, so that it can be handed over instead of copied
  const whole = new Uint8Array(held)
  let at = 0
  for (const c of chunks) {
    whole.set(c, at)
    at += c.length
  }
  return { id: job.id, crc, size, compressedSize, chunks: [whole] }
}

parentPort.on('message', (job) => {
  compress(job).then(
    (result) => parentPort.postMessage(result, result.chunks ? result.chunks.map((c) => c.buffer) : []),
    (e) => parentPort.postMessage({ id: job.id, error: String((e && e.message) || e), code: e && e.code }),
  )
})
`

type Reply = (Compressed & { id: number }) | { id: number; error: string; code?: string }

/** A fixed set of deflate workers, each taking one job at a time. */
class DeflatePool {
  private readonly idle: Worker[] = []
  private readonly all: Worker[] = []
  private readonly queue: Array<{ job: Job; resolve(r: Reply): void; reject(e: Error): void }> = []
  private readonly waiting = new Map<number, { resolve(r: Reply): void; reject(e: Error): void; worker: Worker }>()

  constructor(count: number) {
    for (let i = 0; i < count; i++) {
      const worker = new Worker(WORKER_SOURCE, { eval: true })
      worker.on('message', (reply: Reply) => {
        const pending = this.waiting.get(reply.id)
        this.waiting.delete(reply.id)
        this.idle.push(worker)
        pending?.resolve(reply)
        this.pump()
      })
      worker.on('error', (e) => {
        for (const [id, p] of this.waiting) if (p.worker === worker) {
          this.waiting.delete(id)
          p.reject(e)
        }
      })
      this.all.push(worker)
      this.idle.push(worker)
    }
  }

  run(job: Job): Promise<Reply> {
    return new Promise((resolve, reject) => {
      this.queue.push({ job, resolve, reject })
      this.pump()
    })
  }

  private pump() {
    while (this.idle.length > 0 && this.queue.length > 0) {
      const worker = this.idle.pop()!
      const { job, resolve, reject } = this.queue.shift()!
      this.waiting.set(job.id, { resolve, reject, worker })
      worker.postMessage(job)
    }
  }

  async close() {
    await Promise.all(this.all.map((w) => w.terminate()))
  }
}

export function streamingZipWriter(options: StreamingZipOptions): ArchiveWriter<{ size: number; path: string }> {
  // each worker costs its own heap and buffers: past a few, memory grows faster than the disk keeps up
  const workerCount = Math.max(1, options.workers ?? Math.min(os.availableParallelism(), 4))
  const holdBytes = options.holdBytes ?? 2 * 1024 * 1024
  const ahead = workerCount * 2
  return {
    async write(entries: readonly ArchiveEntry[], context: ArchiveWriteContext) {
      const layout: ZipLayout = { date: context.date, zip64From: options.zip64From }
      const total = entries.reduce((sum, e) => sum + entrySize(e), 0)
      const folder = path.dirname(path.resolve(options.destination))
      await fs.mkdir(folder, { recursive: true })
      // beside the destination, not in the temporary folder, which may be held in memory
      const spillDir = await fs.mkdtemp(path.join(folder, '.zarvok-deflate-'))
      const pool = new DeflatePool(workerCount)
      const started = new Map<number, Promise<Compressed>>()
      let size = 0
      const start = (i: number) => {
        const entry = entries[i]
        if (started.has(i) || !entry || entry.folder) return
        const source = entry.source
        const job: Job =
          source.kind === 'file'
            ? { id: i, file: options.diskPath(source.path), spillDir, holdBytes }
            : { id: i, bytes: source.bytes, spillDir, holdBytes }
        const done = pool.run(job).then((reply): Compressed => {
          if ('error' in reply) {
            if (source.kind === 'file' && (reply.code === 'ENOENT' || reply.code === 'EISDIR' || reply.code === 'EACCES'))
              throw new ArchiveSourceMissing(source.path)
            throw new Error(reply.error)
          }
          return reply
        })
        // a failure is reported when its entry's turn comes; until then it must not count as unhandled
        done.catch(() => undefined)
        started.set(i, done)
      }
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
              for (let j = i; j < Math.min(entries.length, i + ahead); j++) start(j)
              const entry = entries[i]
              const packed: Compressed = entry.folder ? { crc: 0, size: 0, compressedSize: 0 } : await started.get(i)!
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
                for (const chunk of packed.chunks ?? []) await put(chunk)
                if (packed.spill) {
                  for await (const chunk of createReadStream(packed.spill, { highWaterMark: 1 << 20 })) await put(chunk as Buffer)
                }
              }
              if (packed.spill) await fs.rm(packed.spill, { force: true })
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
        await pool.close()
        await fs.rm(spillDir, { recursive: true, force: true })
      }
      return { size, path: path.resolve(options.destination) }
    },
  }
}
