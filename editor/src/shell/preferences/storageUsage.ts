// How much the browser says the editor keeps in its storage (projects in private storage, caches).

import { kilobyteSize, type SizeText } from '../viewers/shared/byteSize'

/** The usage estimate, or null when the browser gives none. */
export async function storageUsed(storage: Pick<StorageManager, 'estimate'> | undefined = globalThis.navigator?.storage): Promise<SizeText | null> {
  if (!storage || typeof storage.estimate !== 'function') return null
  try {
    const { usage } = await storage.estimate()
    return typeof usage === 'number' && Number.isFinite(usage) ? kilobyteSize(usage) : null
  } catch {
    return null
  }
}
