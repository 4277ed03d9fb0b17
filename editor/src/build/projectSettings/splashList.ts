// Edits of the splash stack. Every edit returns a new list: the form replaces the whole list, so
// nothing holds on to an entry that a later edit changes.

import type { SplashEntry } from '@/project/splashMigration'
import { isPlainObject, jsonCopy } from '@/kit/plainValues'

export const SPLASH_SECONDS = { min: 0, max: 60 } as const
export const ZARVOK_SPLASH_SECONDS = 4

/** The scene every "made by humans" splash plays; a project that uses generative AI cannot claim it. */
const MADE_BY_HUMANS_SCENE = 'made_by_humans_splash.zvsc'

export const isBuiltinEntry = (e: SplashEntry): e is Extract<SplashEntry, { builtin: string }> => 'builtin' in e
export const isPathEntry = (e: SplashEntry): e is Extract<SplashEntry, { path: string }> => 'path' in e && !('builtin' in e)

/**
 * The splash list stored in project.json as the form can show it: entries that name a built-in or a
 * path (anything else in them is kept as it was); other values are left out.
 */
export function readSplashList(stored: unknown): SplashEntry[] {
  if (!Array.isArray(stored)) return []
  return stored
    .filter((e): e is Record<string, unknown> => isPlainObject(e) && (typeof e.builtin === 'string' || typeof e.path === 'string'))
    .map((e) => jsonCopy(e) as unknown as SplashEntry)
}

export function withPathEntry(list: readonly SplashEntry[]): SplashEntry[] {
  return [...list, { path: '' }]
}

export function withZarvokSplash(list: readonly SplashEntry[]): SplashEntry[] {
  return [...list, { builtin: 'zarvok', autoAdvanceSeconds: ZARVOK_SPLASH_SECONDS }]
}

export function withoutEntry(list: readonly SplashEntry[], index: number): SplashEntry[] {
  return list.filter((_, i) => i !== index)
}

/** The list with entry `index` moved by `delta` places; unchanged when that leaves the list. */
export function withEntryMoved(list: readonly SplashEntry[], index: number, delta: number): SplashEntry[] {
  const target = index + delta
  if (index < 0 || index >= list.length || target < 0 || target >= list.length) return [...list]
  const next = [...list]
  const [moved] = next.splice(index, 1)
  next.splice(target, 0, moved)
  return next
}

export function withEntryPath(list: readonly SplashEntry[], index: number, path: string): SplashEntry[] {
  return list.map((e, i) => (i === index && isPathEntry(e) ? { ...e, path } : e))
}

/** Whole seconds between 0 and 60; 0 (manual advance) leaves `autoAdvanceSeconds` out. */
export function withEntrySeconds(list: readonly SplashEntry[], index: number, seconds: number): SplashEntry[] {
  const whole = Number.isFinite(seconds) ? Math.round(Math.min(SPLASH_SECONDS.max, Math.max(SPLASH_SECONDS.min, seconds))) : 0
  return list.map((e, i) => {
    if (i !== index) return e
    const { autoAdvanceSeconds: _dropped, ...rest } = e
    return (whole > 0 ? { ...rest, autoAdvanceSeconds: whole } : rest) as SplashEntry
  })
}

export function entrySeconds(entry: SplashEntry): number {
  const s = entry.autoAdvanceSeconds
  return typeof s === 'number' && Number.isFinite(s) && s > 0 ? s : 0
}

/** The list without any "made by humans" splash, built-in or as a scene of the project. */
export function withoutMadeByHumans(list: readonly SplashEntry[]): SplashEntry[] {
  return list.filter((e) => {
    if (isBuiltinEntry(e)) return e.builtin !== 'madeByHumans'
    return !e.path.toLowerCase().endsWith(MADE_BY_HUMANS_SCENE)
  })
}
