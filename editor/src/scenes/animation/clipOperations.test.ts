import { describe, expect, test } from 'vitest'
import { newClip, newTrack, type Clip, type ClipSet, type Keyframe } from './clipModel'
import {
  addClip,
  addKeyframe,
  addMarker,
  addTrack,
  copyKeyframes,
  crossedMarkers,
  deleteClip,
  duplicateClip,
  duplicateKeyframe,
  finishKeyframeDrag,
  freeProperties,
  keyTimes,
  moveKeyframes,
  pasteKeyframes,
  rulerLabel,
  rulerStep,
  scaleKeyframeRange,
  setClipDuration,
  setEasingHandle,
  setKeyframeTimeMs,
  toggleDefaultClip,
  uniqueClipName,
  valueRange,
} from './clipOperations'
import { ANIMATABLE_PROPERTIES } from './animatableProperties'

const kf = (id: string, time: number, value: number | string = 0): Keyframe => ({ id, time, value, easeOut: [0.42, 0, 0.58, 1] })
const named = (...names: string[]): ClipSet => ({ clips: names.map((n) => newClip(n)), defaultClipId: null })
const times = (clip: Clip, trackIndex = 0) => clip.properties[trackIndex].keyframes.map((k) => +k.time.toFixed(4))

function clipWith(keys: Keyframe[], durationMs = 1000): Clip {
  const clip = newClip('c')
  clip.durationMs = durationMs
  const track = newTrack('x', null)
  track.id = 'T'
  track.keyframes = keys
  clip.properties.push(track)
  return clip
}

describe('clip list operations', () => {
  test('unique names, table', () => {
    const cases: [string[], string, string][] = [
      [[], 'Animation', 'Animation'],
      [['Animation'], 'Animation', 'Animation 2'],
      [['Animation', 'Animation 2'], 'Animation', 'Animation 3'],
      [['Walk', 'Walk 2'], 'Walk', 'Walk 3'],
      [['Walk', 'Walk 3'], 'Walk', 'Walk 2'],
      [['Walk 2'], 'Walk', 'Walk'],
    ]
    for (const [existing, base, expected] of cases) expect(uniqueClipName(named(...existing), base), existing.join(',')).toBe(expected)
  })

  test('duplicate is a deep copy with fresh IDs everywhere, named uniquely and placed after its source', () => {
    const set = named('Walk', 'Walk 2', 'Run')
    const src = set.clips[0]
    src.properties.push(newTrack('opacity', null))
    addMarker(src, 0.5).handler = 'step'
    const copy = duplicateClip(set, src.id)!
    expect(set.clips.map((c) => c.name)).toEqual(['Walk', 'Walk 3', 'Walk 2', 'Run'])
    expect(copy.id).toMatch(/^ancl-/)
    expect(copy.id).not.toBe(src.id)
    expect(copy.properties[0].id).not.toBe(src.properties[0].id)
    expect(copy.properties[0].keyframes.map((k) => k.id)).not.toContain(src.properties[0].keyframes[0].id)
    expect(copy.events[0]).toMatchObject({ handler: 'step', time: 0.5 })
    expect(copy.events[0].id).not.toBe(src.events[0].id)
    // The copy does not share arrays with its source.
    copy.properties[0].keyframes[0].value = 0.3
    expect(src.properties[0].keyframes[0].value).toBe(1)
  })

  test('delete clears the default when it pointed at the clip and proposes the first remaining clip', () => {
    const set = named('A', 'B')
    const [a, b] = set.clips
    toggleDefaultClip(set, a.id)
    expect(set.defaultClipId).toBe(a.id)
    expect(deleteClip(set, a.id)).toBe(b.id)
    expect(set.defaultClipId).toBeNull()
    toggleDefaultClip(set, b.id)
    toggleDefaultClip(set, b.id)
    expect(set.defaultClipId).toBeNull()
    const other = addClip(set, '  C ')
    expect(other.name).toBe('C')
    toggleDefaultClip(set, other.id)
    deleteClip(set, b.id)
    expect(set.defaultClipId).toBe(other.id)
    expect(deleteClip(set, other.id)).toBeNull()
  })

  test('duration: refused at zero or below, rescaled keeping ms positions, merged at the end', () => {
    const cases: { from: number; to: number; keys: number[]; expected: number[] | 'refused' }[] = [
      { from: 1000, to: 0, keys: [0, 1], expected: 'refused' },
      { from: 1000, to: -5, keys: [0, 1], expected: 'refused' },
      { from: 1000, to: NaN, keys: [0, 1], expected: 'refused' },
      { from: 1000, to: 2000, keys: [0, 0.5, 1], expected: [0, 0.25, 0.5] },
      // 800 ms no longer fits in 500 ms: it collects at the end and merges with the keyframe already there.
      { from: 1000, to: 500, keys: [0, 0.8, 1], expected: [0, 1] },
      { from: 0, to: 700, keys: [0, 0.5], expected: [0, 0.5] },
    ]
    for (const c of cases) {
      const clip = clipWith(c.keys.map((t, i) => kf(`k${i}`, t)), c.from)
      const result = setClipDuration(clip, c.to)
      if (c.expected === 'refused') {
        expect(result, String(c.to)).toEqual({ ok: false, reason: 'notPositive' })
        expect(clip.durationMs).toBe(c.from)
      } else {
        expect(result.ok).toBe(true)
        expect(clip.durationMs).toBe(c.to)
        expect(times(clip), `${c.from}->${c.to}`).toEqual(c.expected)
      }
    }
  })

  test('markers move with a duration change but are never merged', () => {
    const clip = clipWith([kf('a', 0)])
    addMarker(clip, 0.9)
    addMarker(clip, 1)
    setClipDuration(clip, 500)
    expect(clip.events.map((m) => m.time)).toEqual([1, 1])
  })
})

describe('tracks', () => {
  test('a property can be added once per target; all used leaves nothing to offer for that target only', () => {
    const clip = newClip('c')
    for (const p of ANIMATABLE_PROPERTIES) expect(addTrack(clip, p.key, null)).not.toBeNull()
    expect(freeProperties(clip, null)).toEqual([])
    expect(addTrack(clip, 'x', null)).toBeNull()
    expect(freeProperties(clip, 'child-1')).toHaveLength(17)
    expect(addTrack(clip, 'x', 'child-1')?.keyframes.map((k) => [k.time, k.value])).toEqual([
      [0, 0],
      [1, 0],
    ])
  })
})

describe('keyframes', () => {
  test('a new keyframe takes the sampled value at its time', () => {
    const clip = clipWith([kf('a', 0, 0), kf('b', 1, 100)])
    clip.properties[0].keyframes[0].easeOut = [0, 0, 1, 1]
    const k = addKeyframe(clip, 'T', 0.25)!
    expect(k.value).toBeCloseTo(25, 3)
    expect(times(clip)).toEqual([0, 0.25, 1])
    expect(addKeyframe(clip, 'missing', 0.5)).toBeNull()
  })

  test('dragging: clamped, re-sorted at the end, a single dragged key merges with close neighbours and survives', () => {
    const clip = clipWith([kf('a', 0), kf('b', 0.5, 5), kf('c', 0.6, 6), kf('d', 1)])
    const one = [{ trackId: 'T', keyId: 'c' }]
    const start = keyTimes(clip, one)
    moveKeyframes(clip, one, start, -0.095)
    finishKeyframeDrag(clip, one, 0.01)
    expect(clip.properties[0].keyframes.map((k) => k.id)).toEqual(['a', 'c', 'd'])

    const clip2 = clipWith([kf('a', 0.1), kf('b', 0.5), kf('c', 0.9)])
    const all = ['a', 'b', 'c'].map((keyId) => ({ trackId: 'T', keyId }))
    const s2 = keyTimes(clip2, all)
    moveKeyframes(clip2, all, s2, 0.3)
    finishKeyframeDrag(clip2, all, 0.5)
    // Several keys dragged together are clamped but never merged.
    expect(times(clip2)).toEqual([0.4, 0.8, 1])
  })

  test('range handles scale the selection between its ends and never collapse it', () => {
    const clip = clipWith([kf('a', 0.2), kf('b', 0.4), kf('c', 0.6)])
    const refs = ['a', 'b', 'c'].map((keyId) => ({ trackId: 'T', keyId }))
    const start = keyTimes(clip, refs)
    scaleKeyframeRange(clip, refs, start, 'right', 1)
    expect(times(clip)).toEqual([0.2, 0.6, 1])
    scaleKeyframeRange(clip, refs, start, 'left', 0.9)
    expect(times(clip)).toEqual([0.599, 0.5995, 0.6])
  })

  test('copy and paste keep offsets from the earliest copied key, relative to the paste time, clamped', () => {
    const clip = clipWith([kf('a', 0.1, 1), kf('b', 0.3, 3), kf('c', 0.9, 9)])
    const other = newTrack('opacity', null)
    other.id = 'O'
    other.keyframes = [kf('o', 0.2, 0.5)]
    clip.properties.push(other)
    const board = copyKeyframes(clip, [
      { trackId: 'T', keyId: 'b' },
      { trackId: 'T', keyId: 'c' },
      { trackId: 'O', keyId: 'o' },
    ])
    expect(board.map((e) => +e.offset.toFixed(4))).toEqual([0.1, 0.7, 0])
    const cases: [number, number[], number[]][] = [
      [0.0, [0.1, 0.1, 0.3, 0.7, 0.9], [0, 0.2]],
      [0.5, [0.1, 0.3, 0.6, 0.9, 1], [0.2, 0.5]],
    ]
    for (const [at, tTimes, oTimes] of cases) {
      const c = structuredClone(clip)
      const pasted = pasteKeyframes(c, board, at)
      expect(pasted).toHaveLength(3)
      expect(times(c, 0), `at ${at}`).toEqual(tTimes)
      expect(times(c, 1), `at ${at}`).toEqual(oTimes)
    }
    // A copied key whose track was removed since is left out.
    const gone = structuredClone(clip)
    gone.properties.splice(1, 1)
    expect(pasteKeyframes(gone, board, 0)).toHaveLength(2)
  })

  test('duplicate goes later, or earlier when later would pass the end; time in ms; handles', () => {
    const clip = clipWith([kf('a', 0), kf('b', 0.99)])
    duplicateKeyframe(clip, { trackId: 'T', keyId: 'a' }, 0.05)
    duplicateKeyframe(clip, { trackId: 'T', keyId: 'b' }, 0.05)
    expect(times(clip)).toEqual([0, 0.05, 0.94, 0.99])
    setKeyframeTimeMs(clip, { trackId: 'T', keyId: 'a' }, 2000)
    expect(clip.properties[0].keyframes.at(-1)!.id).toBe('a')
    setEasingHandle(clip, { trackId: 'T', keyId: 'b' }, 2, 1.4, -0.5)
    expect(clip.properties[0].keyframes.find((k) => k.id === 'b')!.easeOut).toEqual([0.42, 0, 1, -0.5])
  })
})

describe('timeline helpers', () => {
  test('ruler steps and labels, table', () => {
    const steps: [number, number][] = [
      [2, 50],
      [0.15, 500],
      [0.06, 1000],
      [0.001, 30000],
    ]
    for (const [scale, step] of steps) expect(rulerStep(scale), String(scale)).toBe(step)
    expect([250, 1000, 1500, 30000].map(rulerLabel)).toEqual(['250ms', '1s', '1.5s', '30s'])
  })

  test('value ranges start from the property, widen to the values and add 12 %', () => {
    const opacity = newTrack('opacity', null)
    expect(valueRange(opacity)).toEqual({ min: -0.12, max: 1.12 })
    const x = newTrack('x', null)
    x.keyframes[1].value = 300
    const r = valueRange(x)
    expect(r.min).toBeCloseTo(-260)
    expect(r.max).toBeCloseTo(360)
  })

  test('markers crossed by the playhead include both ends', () => {
    const clip = clipWith([])
    const m = addMarker(clip, 0.25)
    expect(crossedMarkers(clip, 0, 250)).toEqual([m.id])
    expect(crossedMarkers(clip, 400, 250)).toEqual([m.id])
    expect(crossedMarkers(clip, 251, 400)).toEqual([])
  })
})
