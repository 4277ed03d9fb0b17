import { EDITOR_VERSION, versionDocumentUrl } from '@/kit/config/editorConfig'
import { isNewerVersion } from './versionCompare'

export interface AvailableUpdate {
  version: string
  /** Only ever an http: or https: address; null when the document named anything else. */
  downloadUrl: string | null
}

function safeDownloadUrl(url: string): string | null {
  try {
    const parsed = new URL(url)
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null
  } catch {
    return null
  }
}

/** Reads a version document and decides whether it offers something newer than `running`. */
export function updateFromDocument(doc: unknown, running: string): AvailableUpdate | null {
  if (!doc || typeof doc !== 'object') return null
  const { version, downloadUrl } = doc as Record<string, unknown>
  if (typeof version !== 'string' || typeof downloadUrl !== 'string') return null
  if (!isNewerVersion(version, running)) return null
  return { version, downloadUrl: safeDownloadUrl(downloadUrl) }
}

/**
 * Fetches the version document, bypassing every cache. Never throws: without a configured address it
 * says so once on the console; failures are logged and give null.
 */
export async function checkForUpdate(
  url: string = versionDocumentUrl,
  running: string = EDITOR_VERSION,
  fetcher: typeof fetch = globalThis.fetch,
): Promise<AvailableUpdate | null> {
  if (!url) {
    console.info('checkForUpdate: no version document address configured; skipped')
    return null
  }
  try {
    const response = await fetcher(url, { cache: 'no-store' })
    if (!response.ok) throw new Error(`HTTP ${response.status}`)
    return updateFromDocument(await response.json(), running)
  } catch (err) {
    console.warn('checkForUpdate: failed to check for a newer version', err)
    return null
  }
}
