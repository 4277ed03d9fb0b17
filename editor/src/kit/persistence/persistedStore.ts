import type { StateTree, Store } from 'pinia'
import { isPlainObject } from '../plainValues'

/**
 * Mirrors the named fields of a store in local storage under `key`: restored once now, rewritten
 * after every change. A missing or unreadable entry, or one that `isWellFormed` refuses, leaves the
 * store's defaults in place.
 */
export function persistStore<S extends StateTree>(
  store: Store<string, S>,
  key: string,
  fields: (keyof S & string)[],
  isWellFormed: (saved: Record<string, unknown>) => boolean = () => true,
): void {
  const storage = globalThis.localStorage
  if (!storage) return
  try {
    const raw = storage.getItem(key)
    if (raw) {
      const saved = JSON.parse(raw) as Partial<S>
      if (isPlainObject(saved) && !isWellFormed(saved)) {
        console.warn(`persisted state "${key}" is malformed; the defaults are used`)
      } else if (saved && typeof saved === 'object') {
        const patch: Partial<S> = {}
        for (const f of fields) if (f in saved) patch[f] = saved[f]
        store.$patch(patch as never)
      }
    }
  } catch (err) {
    console.warn(`persisted state "${key}" could not be read:`, err)
  }
  const write = (state: S) => {
    const out: Partial<S> = {}
    for (const f of fields) out[f] = state[f]
    try {
      storage.setItem(key, JSON.stringify(out))
    } catch (err) {
      console.warn(`persisted state "${key}" could not be written:`, err)
    }
  }
  store.$subscribe((_mutation, state) => write(state as S), { detached: true, flush: 'sync' })
}
