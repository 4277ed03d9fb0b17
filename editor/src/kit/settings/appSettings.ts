// Small editor preferences, one local-storage entry per key ("app_settings_" + key) holding the
// value's JSON text. They belong to the browser profile (or the desktop installation), never to a
// project.

const PREFIX = 'app_settings_'

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    // Some embedding contexts throw on mere access to localStorage.
    return null
  }
}

/**
 * The stored value of `key`. A missing entry stores `fallback` and returns it, so that after the
 * first read every setting in use can be seen in storage; an entry that is not valid JSON reads as
 * `fallback` and is left as it is.
 */
export function readAppSetting<T>(key: string, fallback: T): T {
  const store = storage()
  if (!store) return fallback
  const raw = store.getItem(PREFIX + key)
  if (raw === null) {
    writeAppSetting(key, fallback)
    return fallback
  }
  try {
    return JSON.parse(raw) as T
  } catch {
    return fallback
  }
}

export function writeAppSetting(key: string, value: unknown): void {
  const store = storage()
  if (!store) return
  try {
    store.setItem(PREFIX + key, JSON.stringify(value ?? null))
  } catch (err) {
    console.warn(`app setting "${key}" could not be written:`, err)
  }
}

export function removeAppSetting(key: string): void {
  storage()?.removeItem(PREFIX + key)
}
