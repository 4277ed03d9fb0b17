// The messages between the build and the archive worker, and the worker's side of them, kept apart
// from the Worker global so that tests can run it in-process.
import { ZipAssembler, type EntryHeader } from './zipAssembler'

export type ToArchiveWorker =
  | { type: 'begin'; date: number }
  | { type: 'entry'; header: EntryHeader; bytes: Uint8Array | null }
  | { type: 'end' }

export type FromArchiveWorker =
  | { type: 'added' }
  | { type: 'done'; blob: Blob; size: number }
  | { type: 'failed'; message: string }

export function archiveWorkerHandler(post: (message: FromArchiveWorker) => void): (message: ToArchiveWorker) => Promise<void> {
  let zip: ZipAssembler | null = null
  // messages are handled one after another, in the order they came
  let queue = Promise.resolve()
  const handle = async (message: ToArchiveWorker) => {
    try {
      if (message.type === 'begin') zip = new ZipAssembler({ date: new Date(message.date) })
      else if (!zip) throw new Error('the archive was not begun')
      else if (message.type === 'entry') {
        await zip.add(message.header, message.bytes)
        post({ type: 'added' })
      } else {
        const parts = zip.finish()
        zip = null
        const blob = new Blob(parts as BlobPart[], { type: 'application/zip' })
        post({ type: 'done', blob, size: blob.size })
      }
    } catch (e) {
      post({ type: 'failed', message: e instanceof Error ? e.message : String(e) })
    }
  }
  return (message) => (queue = queue.then(() => handle(message)))
}
