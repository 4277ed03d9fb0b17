import type { StateTree, Store } from 'pinia'
import { isPlainObject } from '../plainValues'

export interface PersistOptions {
  /**
   * Writes at most once in this many milliseconds, after the change that started the wait, instead
   * of at every change; whatever is still waiting is written when the page is hidden or unloaded.
   * For stores holding documents: serialising a chapter of thousands of nodes at every drag step or
   * key press took longer than the frame it happened in.
   */
  writeDelayMs?: number
  /**
   * Runs before each delayed write and when the page goes away, to take in changes held back
   * elsewhere; returns whether it took in any (which then is written even if nothing else waited).
   */
  beforeWrite?: () => boolean
}

/** The delayed stores' flushes, run when the page goes away (and by `flushPersistedStores`). */
const delayedFlushes = new Set<() => void>()
let unloadHooked = false

/** Writes every delayed store entry now. */
export function flushPersistedStores(): void {
  for (const flush of [...delayedFlushes]) flush()
}

/** Runs `flush` when the page goes away (and at `flushPersistedStores`), for stores that write themselves. */
export function flushOnLeave(flush: () => void): void {
  hookUnload()
  delayedFlushes.add(flush)
}

function hookUnload() {
  if (unloadHooked || typeof window === 'undefined') return
  unloadHooked = true
  window.addEventListener('pagehide', flushPersistedStores)
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushPersistedStores()
  })
}

/**
 * Mirrors the named fields of a store in local storage under `key`: restored once now, rewritten
 * after every change (or, with `writeDelayMs`, at most that often). A missing or unreadable entry,
 * or one that `isWellFormed` refuses, leaves the store's defaults in place.
 */
export function persistStore<S extends StateTree>(
  store: Store<string, S>,
  key: string,
  fields: (keyof S & string)[],
  isWellFormed: (saved: Record<string, unknown>) => boolean = () => true,
  options: PersistOptions = {},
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
  const delay = options.writeDelayMs
  if (!delay) {
    store.$subscribe((_mutation, state) => write(state as S), { detached: true, flush: 'sync' })
    return
  }
  hookUnload()
  let timer: ReturnType<typeof setTimeout> | null = null
  const writeNow = () => {
    if (timer) clearTimeout(timer)
    timer = null
    options.beforeWrite?.()
    write(store.$state as S)
  }
  delayedFlushes.add(() => {
    const tookIn = options.beforeWrite?.() ?? false
    if (timer || tookIn) writeNow()
  })
  // Not 'sync': a deep subscription that runs at every single mutation walks the whole state each
  // time (a drag of several nodes mutates two fields per node per step).
  store.$subscribe(
    () => {
      if (timer) return
      timer = setTimeout(writeNow, delay)
    },
    { detached: true, flush: 'pre' },
  )
}
