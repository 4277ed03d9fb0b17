// A build plan as the desktop host takes it: project files by their project-relative paths (the host
// reads them from disk itself, so asset bytes never pass through the page), and the bytes the build
// generated laid end to end in one staging file, which crosses the bridge once, as a request body.
import type { HostBridge } from '@/platform/hostBridge'
import type { ArchiveEntry } from './archivePlan'

export type HostPlanEntry =
  | { name: string; mode: number; folder: true }
  | { name: string; mode: number; file: string }
  | { name: string; mode: number; staged: [offset: number, length: number] }

export interface HostPlan {
  entries: HostPlanEntry[]
  /** Every generated entry's bytes, in plan order; null when the plan has none. */
  staged: Blob | null
}

export function hostPlan(entries: readonly ArchiveEntry[]): HostPlan {
  const parts: Uint8Array[] = []
  let offset = 0
  const out = entries.map((entry): HostPlanEntry => {
    if (entry.folder) return { name: entry.name, mode: entry.mode, folder: true }
    if (entry.source.kind === 'file') return { name: entry.name, mode: entry.mode, file: entry.source.path.join('/') }
    const bytes = entry.source.bytes
    parts.push(bytes)
    const at = offset
    offset += bytes.byteLength
    return { name: entry.name, mode: entry.mode, staged: [at, bytes.byteLength] }
  })
  return { entries: out, staged: parts.length > 0 ? new Blob(parts as BlobPart[]) : null }
}

const randomHex = () => Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join('')

/** Writes the staging file below the host's temporary folder, runs `use` with its path, then removes it. */
export async function withStagedBytes<T>(bridge: HostBridge, staged: Blob | null, use: (path: string | undefined) => Promise<T>): Promise<T> {
  if (!staged) return use(undefined)
  const temp = (await bridge.invoke<string>('path.tempDir')).replace(/[\\/]+$/, '')
  const path = `${temp}/zarvok-stage-${randomHex()}.bin`
  await bridge.writeBytes(path, staged)
  try {
    return await use(path)
  } finally {
    await Promise.resolve(bridge.invoke('fs.remove', { path, recursive: false })).catch(() => undefined)
  }
}
