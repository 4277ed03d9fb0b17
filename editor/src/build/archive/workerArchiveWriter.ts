// The build panel's archive writer: the page reads each entry's bytes through the project backend
// and hands them to a worker that compresses and assembles the archive, reading the next entry while
// the worker compresses the last. The result is the same archive the in-memory writer makes.
import { ArchiveSourceMissing, type ArchiveEntry, type ArchiveWriteContext, type ArchiveWriter } from './archivePlan'
import type { FromArchiveWorker, ToArchiveWorker } from './archiveWorkerProtocol'
import type { MemoryArchive } from './memoryArchiveWriter'

export interface ArchiveWorkerPort {
  postMessage(message: ToArchiveWorker): void
  onmessage: ((event: { data: FromArchiveWorker }) => void) | null
  terminate(): void
}

const startWorker = (): ArchiveWorkerPort =>
  new Worker(new URL('./archiveWorker.ts', import.meta.url), { type: 'module' }) as unknown as ArchiveWorkerPort

export function workerArchiveWriter(start: () => ArchiveWorkerPort = startWorker): ArchiveWriter<MemoryArchive> {
  return {
    async write(entries: readonly ArchiveEntry[], context: ArchiveWriteContext): Promise<MemoryArchive> {
      const worker = start()
      const replies: FromArchiveWorker[] = []
      const waiting: Array<(m: FromArchiveWorker) => void> = []
      worker.onmessage = (e) => {
        const next = waiting.shift()
        if (next) next(e.data)
        else replies.push(e.data)
      }
      const reply = () =>
        new Promise<FromArchiveWorker>((resolve) => {
          const ready = replies.shift()
          if (ready) resolve(ready)
          else waiting.push(resolve)
        })
      const expectReply = async (): Promise<FromArchiveWorker> => {
        const m = await reply()
        if (m.type === 'failed') throw new Error(`The archive could not be written: ${m.message}`)
        return m
      }
      const bytesOf = async (entry: ArchiveEntry): Promise<Uint8Array | null> => {
        if (entry.folder) return null
        if (entry.source.kind === 'bytes') return entry.source.bytes
        const bytes = await context.readFile(entry.source.path)
        if (!bytes) throw new ArchiveSourceMissing(entry.source.path)
        return bytes
      }
      try {
        worker.postMessage({ type: 'begin', date: context.date.getTime() })
        let pending = 0
        let next = entries.length > 0 ? bytesOf(entries[0]) : null
        for (let i = 0; i < entries.length; i++) {
          const bytes = await next!
          const entry = entries[i]
          // copied, not transferred: a backend may hand out the very buffer it keeps
          worker.postMessage({ type: 'entry', header: { name: entry.name, folder: entry.folder, mode: entry.mode }, bytes })
          pending++
          next = i + 1 < entries.length ? bytesOf(entries[i + 1]) : null
          // a failed read is reported at its turn, not as an unhandled rejection before it
          next?.catch(() => undefined)
          // keep at most one entry waiting in the worker beyond the one it compresses
          if (pending > 1) {
            await expectReply()
            pending--
            context.onProgress(Math.floor(((i + 1 - pending) / entries.length) * 100))
          }
        }
        for (; pending > 0; pending--) await expectReply()
        worker.postMessage({ type: 'end' })
        const done = await expectReply()
        if (done.type !== 'done') throw new Error('The archive worker answered out of turn')
        context.onProgress(100)
        return { blob: done.blob, size: done.size }
      } finally {
        worker.terminate()
      }
    },
  }
}
