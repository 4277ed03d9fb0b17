// The build archive's writer off the editor's page, so that compressing a large game does not stall it.
import { archiveWorkerHandler, type FromArchiveWorker, type ToArchiveWorker } from './archiveWorkerProtocol'

const scope = self as unknown as { postMessage(m: FromArchiveWorker): void; onmessage: ((e: MessageEvent<ToArchiveWorker>) => void) | null }
const handle = archiveWorkerHandler((m) => scope.postMessage(m))
scope.onmessage = (e) => void handle(e.data)
