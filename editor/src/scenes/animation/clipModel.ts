import { propertyDefinition } from './animatableProperties'
import { isPlainObject as isRecord } from '@/kit/plainValues'

export type Bezier = [number, number, number, number]

export interface Keyframe {
  id: string
  time: number
  value: number | string
  easeOut: Bezier
  [unknownField: string]: unknown
}

export interface Track {
  id: string
  property: string
  enabled: boolean
  targetNodeId: string | null
  keyframes: Keyframe[]
  [unknownField: string]: unknown
}

export interface EventMarker {
  id: string
  time: number
  handler: string
  [unknownField: string]: unknown
}

export interface Clip {
  id: string
  name: string
  properties: Track[]
  events: EventMarker[]
  durationMs: number
  iterationCount: number | 'infinite'
  fillMode: string
  [unknownField: string]: unknown
}

export interface ClipSet {
  clips: Clip[]
  defaultClipId: string | null
  [unknownField: string]: unknown
}

export const DEFAULT_EASING: Bezier = [0.42, 0, 0.58, 1]
export const DEFAULT_DURATION_MS = 1000

function shortUuid(): string {
  return globalThis.crypto.randomUUID().slice(0, 8)
}

export const newClipId = () => `ancl-${shortUuid()}`
export const newTrackId = () => `anp-${shortUuid()}`
export const newKeyframeId = () => `ank-${shortUuid()}`
export const newMarkerId = () => `ane-${shortUuid()}`

export function emptyClipSet(): ClipSet {
  return { clips: [], defaultClipId: null }
}

export function newClip(name: string): Clip {
  return {
    id: newClipId(),
    name,
    properties: [],
    events: [],
    durationMs: DEFAULT_DURATION_MS,
    iterationCount: 1,
    fillMode: 'forwards',
  }
}

export function newKeyframe(time: number, value: number | string): Keyframe {
  return { id: newKeyframeId(), time, value, easeOut: [...DEFAULT_EASING] as Bezier }
}

export function newTrack(property: string, targetNodeId: string | null): Track {
  const def = propertyDefinition(property)
  return {
    id: newTrackId(),
    property,
    enabled: true,
    targetNodeId,
    keyframes: [newKeyframe(0, def.defaultValue), newKeyframe(1, def.defaultValue)],
  }
}

export function newEventMarker(time: number): EventMarker {
  const t = Number.isFinite(time) ? Math.min(1, Math.max(0, time)) : 0
  return { id: newMarkerId(), time: t, handler: '' }
}

/**
 * Brings a stored clip set into its current form. The older single-animation form (tracks directly
 * under `properties`) becomes one clip named "Animation". The given object is not modified.
 */
export function normaliseClipSet(stored: unknown): ClipSet {
  if (!isRecord(stored)) return emptyClipSet()
  if (Array.isArray(stored.clips)) {
    const clips = stored.clips.map((c) => (isRecord(c) && !Array.isArray(c.events) ? { ...c, events: [] } : c)) as Clip[]
    return { ...stored, clips, defaultClipId: (stored.defaultClipId as string | null | undefined) ?? null }
  }
  if (Array.isArray(stored.properties)) {
    const clip: Clip = {
      id: newClipId(),
      name: 'Animation',
      properties: stored.properties as Track[],
      events: [],
      durationMs: (stored.durationMs as number | undefined) ?? DEFAULT_DURATION_MS,
      iterationCount: (stored.iterationCount as number | 'infinite' | undefined) ?? 1,
      fillMode: (stored.fillMode as string | undefined) ?? 'forwards',
    }
    return { clips: [clip], defaultClipId: stored.autoplay === true ? clip.id : null }
  }
  return emptyClipSet()
}

/**
 * Drops keyframes that sit within `threshold` after the previous kept one. The preferred keyframe
 * (the one the author just moved) wins over the one it lands on. True when anything was dropped.
 */
export function mergeCloseKeyframes(track: Track, threshold: number, preferredId?: string): boolean {
  if (!(threshold > 0) || track.keyframes.length < 2) return false
  const sorted = [...track.keyframes].sort((a, b) => a.time - b.time)
  const kept: Keyframe[] = []
  let dropped = false
  for (const k of sorted) {
    const last = kept[kept.length - 1]
    if (last && k.time - last.time <= threshold) {
      dropped = true
      if (preferredId !== undefined && k.id === preferredId) kept[kept.length - 1] = k
      continue
    }
    kept.push(k)
  }
  if (dropped) track.keyframes = kept
  return dropped
}
