import { ANIMATABLE_PROPERTIES, propertyDefinition } from './animatableProperties'
import {
  DEFAULT_EASING,
  mergeCloseKeyframes,
  newClip,
  newClipId,
  newEventMarker,
  newKeyframe,
  newKeyframeId,
  newMarkerId,
  newTrack,
  newTrackId,
  type Bezier,
  type Clip,
  type ClipSet,
  type EventMarker,
  type Keyframe,
  type Track,
} from './clipModel'
import { sampleTrack } from './sampling'
import { jsonCopy } from '@/kit/plainValues'

// The edits the animation window makes to an animator's clip set. They change the set in place, so
// that when it is the animator node's own prop inside the edited scene, every edit lands in the scene
// editor's undo history and marks the scene changed. Nothing here touches the page or the dialogs.

/** A keyframe named by its track, as selections and clipboards hold them. */
export interface KeyRef {
  trackId: string
  keyId: string
}

export interface ClipboardEntry {
  trackId: string
  value: number | string
  easeOut: Bezier
  /** Time after the earliest copied keyframe, in clip-time units (0..1). */
  offset: number
}

export const clamp01 = (t: number) => (Number.isFinite(t) ? Math.min(1, Math.max(0, t)) : 0)

/** A name no other clip of the set uses: the base itself, or the base with " 2", " 3", … appended. */
export function uniqueClipName(set: ClipSet, base: string, exceptId: string | null = null): string {
  const taken = new Set(set.clips.filter((c) => c.id !== exceptId).map((c) => c.name))
  if (!taken.has(base)) return base
  for (let n = 2; ; n++) if (!taken.has(`${base} ${n}`)) return `${base} ${n}`
}

export function findClip(set: ClipSet, id: string | null): Clip | null {
  return (id && set.clips.find((c) => c.id === id)) || null
}

export function addClip(set: ClipSet, name: string): Clip {
  const clip = newClip(name.trim())
  set.clips.push(clip)
  return clip
}

export function renameClip(set: ClipSet, id: string, name: string): boolean {
  const clip = findClip(set, id)
  if (!clip || !name.trim()) return false
  clip.name = name.trim()
  return true
}

/** A deep copy of a clip with fresh clip, track, keyframe and marker IDs, placed right after it. */
export function duplicateClip(set: ClipSet, id: string): Clip | null {
  const index = set.clips.findIndex((c) => c.id === id)
  if (index < 0) return null
  const copy = jsonCopy(set.clips[index])
  copy.id = newClipId()
  copy.name = uniqueClipName(set, set.clips[index].name)
  for (const track of copy.properties ?? []) {
    track.id = newTrackId()
    for (const k of track.keyframes ?? []) k.id = newKeyframeId()
  }
  for (const m of copy.events ?? []) m.id = newMarkerId()
  set.clips.splice(index + 1, 0, copy)
  return copy
}

/** Removes a clip; returns the clip to select afterwards (the first remaining one), or null. */
export function deleteClip(set: ClipSet, id: string): string | null {
  set.clips = set.clips.filter((c) => c.id !== id)
  if (set.defaultClipId === id) set.defaultClipId = null
  return set.clips[0]?.id ?? null
}

export function toggleDefaultClip(set: ClipSet, id: string): void {
  set.defaultClipId = set.defaultClipId === id ? null : id
}

export function toggleLoop(clip: Clip): void {
  clip.iterationCount = clip.iterationCount === 'infinite' ? 1 : 'infinite'
}

export type DurationResult = { ok: true } | { ok: false; reason: 'notPositive' }

/**
 * Changes a clip's length keeping keyframes and markers at the same moment in ms. Content past the
 * new end collects at the end, where keyframes closer than 4 ms merge; markers are left as they land.
 */
export function setClipDuration(clip: Clip, durationMs: number): DurationResult {
  if (!Number.isFinite(durationMs) || durationMs <= 0) return { ok: false, reason: 'notPositive' }
  const old = clip.durationMs
  if (durationMs === old) return { ok: true }
  if (old > 0) {
    const convert = (t: number) => clamp01((t * old) / durationMs)
    for (const track of clip.properties) {
      for (const k of track.keyframes) k.time = convert(k.time)
      track.keyframes.sort((a, b) => a.time - b.time)
      mergeCloseKeyframes(track, 4 / durationMs)
    }
    for (const m of clip.events) m.time = convert(m.time)
    clip.events.sort((a, b) => a.time - b.time)
  }
  clip.durationMs = durationMs
  return { ok: true }
}

// ---- tracks --------------------------------------------------------------------------------------

export const sameTarget = (a: string | null | undefined, b: string | null | undefined) => (a ?? null) === (b ?? null)

/** Property keys not yet animated for a target in a clip, in table order. */
export function freeProperties(clip: Clip, target: string | null): string[] {
  const used = new Set(clip.properties.filter((t) => sameTarget(t.targetNodeId, target)).map((t) => t.property))
  return ANIMATABLE_PROPERTIES.map((p) => p.key).filter((k) => !used.has(k))
}

export function addTrack(clip: Clip, property: string, target: string | null): Track | null {
  if (!freeProperties(clip, target).includes(property)) return null
  const track = newTrack(property, target)
  clip.properties.push(track)
  return track
}

export function removeTrack(clip: Clip, trackId: string): void {
  clip.properties = clip.properties.filter((t) => t.id !== trackId)
}

export function moveTrack(clip: Clip, trackId: string, by: -1 | 1): void {
  const i = clip.properties.findIndex((t) => t.id === trackId)
  const j = i + by
  if (i < 0 || j < 0 || j >= clip.properties.length) return
  const [track] = clip.properties.splice(i, 1)
  clip.properties.splice(j, 0, track)
}

export function findTrack(clip: Clip, trackId: string): Track | null {
  return clip.properties.find((t) => t.id === trackId) ?? null
}

export function findKey(clip: Clip, ref: KeyRef): Keyframe | null {
  return findTrack(clip, ref.trackId)?.keyframes.find((k) => k.id === ref.keyId) ?? null
}

const sortKeys = (track: Track) => track.keyframes.sort((a, b) => a.time - b.time)

// ---- keyframes -----------------------------------------------------------------------------------

/** A keyframe at time t with the value the track has there and the default easing. */
export function addKeyframe(clip: Clip, trackId: string, time: number, value?: number | string): Keyframe | null {
  const track = findTrack(clip, trackId)
  if (!track) return null
  const t = clamp01(time)
  const key = newKeyframe(t, value ?? sampleTrack(track, t))
  track.keyframes.push(key)
  sortKeys(track)
  return key
}

export function deleteKeyframes(clip: Clip, refs: readonly KeyRef[]): void {
  for (const track of clip.properties) {
    const gone = new Set(refs.filter((r) => r.trackId === track.id).map((r) => r.keyId))
    if (gone.size) track.keyframes = track.keyframes.filter((k) => !gone.has(k.id))
  }
}

/**
 * Times of the given keyframes before a drag, so that the drag can place them from where they
 * started rather than adding up rounding on every pointer move.
 */
export function keyTimes(clip: Clip, refs: readonly KeyRef[]): Map<string, number> {
  const out = new Map<string, number>()
  for (const r of refs) {
    const k = findKey(clip, r)
    if (k) out.set(r.keyId, k.time)
  }
  return out
}

/** Places every dragged keyframe at its start time plus dt, each clamped to 0..1. */
export function moveKeyframes(clip: Clip, refs: readonly KeyRef[], start: Map<string, number>, dt: number): void {
  for (const r of refs) {
    const k = findKey(clip, r)
    const t0 = start.get(r.keyId)
    if (k && t0 !== undefined) k.time = clamp01(t0 + dt)
  }
}

/**
 * Ends a keyframe drag: the moved tracks are sorted again and, when a single keyframe was dragged,
 * the keyframes within `mergeThreshold` of it on its track collapse into it.
 */
export function finishKeyframeDrag(clip: Clip, refs: readonly KeyRef[], mergeThreshold: number): void {
  const tracks = new Set(refs.map((r) => r.trackId))
  for (const id of tracks) {
    const track = findTrack(clip, id)
    if (track) sortKeys(track)
  }
  if (refs.length === 1) {
    const track = findTrack(clip, refs[0].trackId)
    if (track) mergeCloseKeyframes(track, mergeThreshold, refs[0].keyId)
  }
}

/** Sets a keyframe's time (given in ms) and keeps its track in order. */
export function setKeyframeTimeMs(clip: Clip, ref: KeyRef, ms: number): void {
  const k = findKey(clip, ref)
  if (!k || !(clip.durationMs > 0)) return
  k.time = clamp01(ms / clip.durationMs)
  sortKeys(findTrack(clip, ref.trackId)!)
}

export function setKeyframeValue(clip: Clip, ref: KeyRef, value: number | string): void {
  const k = findKey(clip, ref)
  if (k) k.value = value
}

/**
 * Moves one Bézier handle of the segment that starts at a keyframe. Handle 1 is (x1, y1), handle 2
 * is (x2, y2); x is kept to 0..1, y is not bounded (overshoot is a legitimate curve).
 */
export function setEasingHandle(clip: Clip, ref: KeyRef, handle: 1 | 2, x: number, y: number): void {
  const k = findKey(clip, ref)
  if (!k) return
  const curve = (Array.isArray(k.easeOut) && k.easeOut.length === 4 ? [...k.easeOut] : [...DEFAULT_EASING]) as Bezier
  const i = handle === 1 ? 0 : 2
  curve[i] = clamp01(x)
  curve[i + 1] = Number.isFinite(y) ? y : 0
  k.easeOut = curve
}

/**
 * Stretches the selected keyframes between their earliest and latest time: the dragged end goes to
 * `newTime`, the other end stays, everything between scales with it. The span never falls below 0.001.
 */
export function scaleKeyframeRange(clip: Clip, refs: readonly KeyRef[], start: Map<string, number>, side: 'left' | 'right', newTime: number): void {
  const times = [...start.values()]
  if (times.length < 2) return
  const lo = Math.min(...times)
  const hi = Math.max(...times)
  if (hi - lo <= 0) return
  let a = lo
  let b = hi
  if (side === 'left') a = Math.min(clamp01(newTime), hi - 0.001)
  else b = Math.max(clamp01(newTime), lo + 0.001)
  for (const r of refs) {
    const k = findKey(clip, r)
    const t0 = start.get(r.keyId)
    if (k && t0 !== undefined) k.time = clamp01(a + ((t0 - lo) / (hi - lo)) * (b - a))
  }
}

export function copyKeyframes(clip: Clip, refs: readonly KeyRef[]): ClipboardEntry[] {
  const picked = refs.map((r) => ({ r, k: findKey(clip, r) })).filter((p): p is { r: KeyRef; k: Keyframe } => !!p.k)
  if (!picked.length) return []
  const first = Math.min(...picked.map((p) => p.k.time))
  return picked.map(({ r, k }) => ({ trackId: r.trackId, value: k.value, easeOut: [...(k.easeOut ?? DEFAULT_EASING)] as Bezier, offset: k.time - first }))
}

/** Adds each copied keyframe to its source track, when that still exists, at time + offset. */
export function pasteKeyframes(clip: Clip, clipboard: readonly ClipboardEntry[], time: number): KeyRef[] {
  const out: KeyRef[] = []
  for (const entry of clipboard) {
    const track = findTrack(clip, entry.trackId)
    if (!track) continue
    const key = newKeyframe(clamp01(time + entry.offset), entry.value)
    key.easeOut = [...entry.easeOut] as Bezier
    track.keyframes.push(key)
    sortKeys(track)
    out.push({ trackId: track.id, keyId: key.id })
  }
  return out
}

/** A copy of a keyframe `dt` later, or `dt` earlier when later would pass the clip's end. */
export function duplicateKeyframe(clip: Clip, ref: KeyRef, dt: number): KeyRef | null {
  const k = findKey(clip, ref)
  const track = findTrack(clip, ref.trackId)
  if (!k || !track) return null
  const copy: Keyframe = { ...jsonCopy(k), id: newKeyframeId(), time: clamp01(k.time + dt > 1 ? k.time - dt : k.time + dt) }
  track.keyframes.push(copy)
  sortKeys(track)
  return { trackId: track.id, keyId: copy.id }
}

// ---- event markers -------------------------------------------------------------------------------

export function addMarker(clip: Clip, time: number): EventMarker {
  const marker = newEventMarker(time)
  clip.events.push(marker)
  clip.events.sort((a, b) => a.time - b.time)
  return marker
}

export function deleteMarker(clip: Clip, id: string): void {
  clip.events = clip.events.filter((m) => m.id !== id)
}

/** Moves a marker; `sort` is left false while dragging so the marker keeps its place in the list. */
export function setMarkerTime(clip: Clip, id: string, time: number, sort = true): void {
  const m = clip.events.find((e) => e.id === id)
  if (!m) return
  m.time = clamp01(time)
  if (sort) clip.events.sort((a, b) => a.time - b.time)
}

export function setMarkerHandler(clip: Clip, id: string, handler: string): void {
  const m = clip.events.find((e) => e.id === id)
  if (m) m.handler = handler
}

/** Markers crossed when the playhead moves from one time to another (both ends included). */
export function crossedMarkers(clip: Clip, fromMs: number, toMs: number): string[] {
  const lo = Math.min(fromMs, toMs)
  const hi = Math.max(fromMs, toMs)
  return clip.events.filter((m) => m.time * clip.durationMs >= lo && m.time * clip.durationMs <= hi).map((m) => m.id)
}

// ---- timeline geometry ---------------------------------------------------------------------------

export const MIN_SCALE = 0.01
export const MAX_SCALE = 2
export const clampScale = (s: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, s))

const RULER_STEPS = [10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000, 30000]

/** The ruler's tick step: the first that is at least 60 px wide at this scale. */
export function rulerStep(scale: number): number {
  return RULER_STEPS.find((s) => s * scale >= 60) ?? 30000
}

export function rulerLabel(ms: number): string {
  if (ms < 1000) return `${ms}ms`
  const s = ms / 1000
  return `${Number.isInteger(s) ? s : s.toFixed(1)}s`
}

/** The span a track's curve is drawn over: its property's range, widened to its values, plus 12 % margin. */
export function valueRange(track: Track): { min: number; max: number } {
  const def = propertyDefinition(track.property)
  const values = track.keyframes.map((k) => (typeof k.value === 'number' ? k.value : parseFloat(String(k.value)))).filter(Number.isFinite)
  let min: number
  let max: number
  if (def.range) [min, max] = def.range
  else {
    min = Math.min(0, ...values)
    max = Math.max(1, ...values)
  }
  min = Math.min(min, ...values)
  max = Math.max(max, ...values)
  if (min === max) {
    min -= 1
    max += 1
  }
  const pad = (max - min) * 0.12
  return { min: min - pad, max: max + pad }
}
