// A page for benchmarks only, never part of the editor's build: the editor's own DesktopProjectBackend
// on the host's real bridge, timed inside the host's web view. bridgeThroughput.ts builds it with
// the editor's Vite configuration and shows it through the host's --dev-server switch.
import { hostBridge } from '@/platform/hostBridge'
import { DesktopProjectBackend } from '@/project/backends/desktopBackend'

export interface BackendTimes {
  /** Seconds for readFileBlob of the whole file. */
  read: number
  /** Seconds for writeFile of a Uint8Array of the same size. */
  write: number
  /** Seconds for what a viewer does: getFileUrl, then the web view loading that URL to the last byte. */
  url: number
  /** The same two through the bare bridge (readBytes / writeBytes), for the backend's own share. */
  bridgeRead: number
  bridgeWrite: number
}

function randomBytes(size: number): Uint8Array {
  const data = new Uint8Array(size)
  for (let i = 0; i < size; i += 65536) crypto.getRandomValues(data.subarray(i, Math.min(size, i + 65536)))
  return data
}

async function seconds(work: () => Promise<unknown>): Promise<number> {
  const t0 = performance.now()
  await work()
  return (performance.now() - t0) / 1000
}

/**
 * Reads `source` (of `size` bytes) from the project folder `folder` and writes files beside it, the
 * backend and the bare bridge taking turns; the best of `rounds` turns counts for each.
 */
async function timeDesktopBackend(folder: string, source: string, size: number, rounds: number): Promise<BackendTimes> {
  const bridge = hostBridge()
  if (!bridge) throw new Error('no host bridge in this page')
  const backend = new DesktopProjectBackend(bridge)
  if (!(await backend.openProject(folder))) throw new Error(`could not open ${folder}`)
  const check = (bytes: { byteLength: number } | null) => {
    if (bytes?.byteLength !== size) throw new Error(`read ${bytes?.byteLength ?? 'nothing'} of ${size} bytes`)
  }
  const data = randomBytes(size)
  const best: BackendTimes = { read: Infinity, write: Infinity, url: Infinity, bridgeRead: Infinity, bridgeWrite: Infinity }
  const load = async () => {
    const url = await backend.getFileUrl([source])
    if (!url) throw new Error(`no URL for ${source}`)
    try {
      check(await (await fetch(url)).arrayBuffer())
    } finally {
      backend.revokeFileUrl(url)
    }
  }
  for (let round = 0; round < rounds; round++) {
    const times: BackendTimes = {
      read: await seconds(async () => check(await backend.readFileBlob([source]))),
      bridgeRead: await seconds(async () => check(await bridge.readBytes(`${folder}/${source}`))),
      url: await seconds(load),
      write: await seconds(() => backend.writeFile(['written-by-backend.bin'], data)),
      bridgeWrite: await seconds(() => bridge.writeBytes(`${folder}/written-by-bridge.bin`, data)),
    }
    for (const key of Object.keys(best) as Array<keyof BackendTimes>) best[key] = Math.min(best[key], times[key])
  }
  return best
}

declare global {
  interface Window {
    timeDesktopBackend?: typeof timeDesktopBackend
  }
}
window.timeDesktopBackend = timeDesktopBackend
