import { describe, expect, test } from 'vitest'
import { ANIMATABLE_PROPERTIES, propertyDefinition, trackColour } from './animatableProperties'
import { mergeCloseKeyframes, newClip, newEventMarker, newTrack, normaliseClipSet, type Keyframe, type Track } from './clipModel'
import { cubicBezierEase, mixColours, sampleTrack } from './sampling'
import { animatorLayers, keyframePercent, keyframesRuleFor, layerCss } from './animatorLayers'
import { makeNode } from '../nodeDefaults'
import type { SceneNode } from '../sceneTypes'

const kf = (id: string, time: number, value: number | string, easeOut: number[] = [0, 0, 1, 1]): Keyframe =>
  ({ id, time, value, easeOut }) as Keyframe
const track = (property: string, keyframes: Keyframe[], over: Partial<Track> = {}): Track => ({
  id: 'anp-1',
  property,
  enabled: true,
  targetNodeId: null,
  keyframes,
  ...over,
})

describe('clip model', () => {
  test('normalising stored clip sets, table', () => {
    const legacy = normaliseClipSet({ properties: [{ id: 't' }], durationMs: 500, autoplay: true })
    expect(legacy).toMatchObject({ clips: [{ name: 'Animation', durationMs: 500, iterationCount: 1, fillMode: 'forwards', events: [], properties: [{ id: 't' }] }] })
    expect(legacy.defaultClipId).toBe(legacy.clips[0].id)
    const cases: [unknown, unknown][] = [
      [undefined, { clips: [], defaultClipId: null }],
      ['text', { clips: [], defaultClipId: null }],
      [{ other: 1 }, { clips: [], defaultClipId: null }],
      [{ clips: [{ id: 'c' }] }, { clips: [{ id: 'c', events: [] }], defaultClipId: null }],
      [{ clips: [{ id: 'c', events: [{ id: 'e' }] }], defaultClipId: 'c' }, { clips: [{ id: 'c', events: [{ id: 'e' }] }], defaultClipId: 'c' }],
      [{ properties: [], iterationCount: 'infinite', fillMode: 'both' }, { clips: [{ iterationCount: 'infinite', fillMode: 'both' }], defaultClipId: null }],
    ]
    for (const [stored, expected] of cases) expect(normaliseClipSet(stored), JSON.stringify(stored)).toMatchObject(expected as object)
  })

  test('new clips, tracks and markers carry their defaults; unknown properties are refused', () => {
    expect(newClip('intro')).toMatchObject({ name: 'intro', properties: [], events: [], durationMs: 1000, iterationCount: 1, fillMode: 'forwards' })
    expect(newClip('a').id).toMatch(/^ancl-[0-9a-f]{8}$/)
    const t = newTrack('backgroundColor', 'node-1')
    expect(t).toMatchObject({ property: 'backgroundColor', enabled: true, targetNodeId: 'node-1' })
    expect(t.id).toMatch(/^anp-[0-9a-f]{8}$/)
    expect(t.keyframes.map((k) => [k.time, k.value, k.easeOut])).toEqual([
      [0, '#ffffff', [0.42, 0, 0.58, 1]],
      [1, '#ffffff', [0.42, 0, 0.58, 1]],
    ])
    expect(() => newTrack('width', null)).toThrow('Unknown animatable property: width')
    expect(() => propertyDefinition('nope')).toThrow('Unknown animatable property: nope')
    expect([newEventMarker(-1).time, newEventMarker(0.3).time, newEventMarker(7).time]).toEqual([0, 0.3, 1])
    expect(newEventMarker(0.5)).toMatchObject({ handler: '' })
  })

  test('track colours follow the table order modulo eleven', () => {
    expect(ANIMATABLE_PROPERTIES).toHaveLength(17)
    expect(trackColour('opacity')).toBe('#f43f5e')
    expect(trackColour('borderColor')).toBe('#f472b6')
    expect(trackColour('hueRotate')).toBe('#a78bfa')
    expect(trackColour('someday')).toBe('#9ca3af')
  })

  test('merging close keyframes keeps the earlier one unless the later one is preferred', () => {
    const make = () => track('opacity', [kf('b', 0.505, 2), kf('a', 0.5, 1), kf('c', 0.9, 3)])
    const plain = make()
    expect(mergeCloseKeyframes(plain, 0.01)).toBe(true)
    expect(plain.keyframes.map((k) => k.id)).toEqual(['a', 'c'])
    const preferred = make()
    expect(mergeCloseKeyframes(preferred, 0.01, 'b')).toBe(true)
    expect(preferred.keyframes.map((k) => k.id)).toEqual(['b', 'c'])
    const apart = make()
    const before = apart.keyframes
    expect(mergeCloseKeyframes(apart, 0.001)).toBe(false)
    expect(apart.keyframes).toBe(before)
    expect(mergeCloseKeyframes(make(), 0)).toBe(false)
  })
})

describe('sampling', () => {
  test('cubic Bézier easing matches the CSS curves at known points', () => {
    expect(cubicBezierEase([0, 0, 1, 1], 0.37)).toBeCloseTo(0.37, 6)
    expect(cubicBezierEase([0.42, 0, 0.58, 1], 0.5)).toBeCloseTo(0.5, 6)
    // CSS "ease" at half time is about 0.8024.
    expect(cubicBezierEase([0.25, 0.1, 0.25, 1], 0.5)).toBeCloseTo(0.8024, 3)
    expect(cubicBezierEase([0.42, 0, 0.58, 1], 0.25)).toBeCloseTo(0.1292, 3)
    expect(cubicBezierEase([0.42, 0, 0.58, 1], -3)).toBe(0)
    expect(cubicBezierEase([0.42, 0, 0.58, 1], 5)).toBeCloseTo(1, 6)
    // x = 1 - (1 - t)^3 and y = t^3 for this curve, so the answer is known in closed form.
    expect(cubicBezierEase([1, 0, 1, 0], 0.999)).toBeCloseTo(0.729, 3)
    // Where the slope vanishes Newton's method gives up and bisection finishes (to its x tolerance).
    expect(cubicBezierEase([1, 0, 1, 0], 0.9999999)).toBeCloseTo(0.986, 1)
  })

  test('colour mixing, table', () => {
    const cases: [string, string, number, string][] = [
      ['#ff0000', '#0000ff', 0.5, '#800080'],
      ['#f00', '#00f', 0, '#ff0000'],
      ['rgb(0, 0, 0)', 'rgba(255,255,255,1)', 0.25, '#404040'],
      ['#ff000000', '#ff0000', 0.5, '#ff000080'],
      ['rgba(0,0,0,0)', 'rgba(0,0,0,0.5)', 1, '#00000080'],
      ['red', '#000', 0.49, 'red'],
      ['red', '#000', 0.5, '#000'],
      ['rgb(300, -5, 0)', '#000000', 0, '#ff0000'],
    ]
    for (const [a, b, p, out] of cases) expect(mixColours(a, b, p), `${a} ${b} ${p}`).toBe(out)
  })

  test('sampling tracks before, between and after keyframes', () => {
    const t = track('x', [kf('b', 1, '100'), kf('a', 0, 0)])
    expect(sampleTrack(t, -1)).toBe(0)
    expect(sampleTrack(t, 0.25)).toBeCloseTo(25, 6)
    expect(sampleTrack(t, 2)).toBe('100')
    expect(sampleTrack(track('x', []), 0.5)).toBe(0)
    expect(sampleTrack(track('scaleX', []), 0.5)).toBe(1)
    expect(sampleTrack(track('x', [kf('a', 0.5, 7)]), 0.9)).toBe(7)
    expect(sampleTrack(track('color', [kf('a', 0, '#ff0000'), kf('b', 1, '#0000ff')]), 0.5)).toBe('#800080')
    const eased = track('opacity', [kf('a', 0, 0, [0.42, 0, 0.58, 1]), kf('b', 0.5, 1), kf('c', 1, 0)])
    expect(sampleTrack(eased, 0.125)).toBeCloseTo(0.1292, 3)
    expect(sampleTrack(eased, 0.75)).toBeCloseTo(0.5, 6)
  })
})

describe('CSS of animator clips', () => {
  test('keyframe percentages and timing functions', () => {
    expect([0, 0.24166, 0.5, 1, 0.3333].map(keyframePercent)).toEqual(['0%', '24.2%', '50%', '100%', '33.3%'])
    const rule = keyframesRuleFor('zvanim-a-c-t', track('rotation', [kf('c', 1, 90), kf('a', 0, 0, [0.1, 0.2, 0.3, 1.5]), kf('b', 0.24166, 45)]))
    expect(rule).toBe(
      [
        '@keyframes zvanim-a-c-t {',
        '  0% { transform: rotate(0deg); animation-timing-function: cubic-bezier(0.1, 0.2, 0.3, 1.5); }',
        '  24.2% { transform: rotate(45deg); animation-timing-function: cubic-bezier(0, 0, 1, 1); }',
        '  100% { transform: rotate(90deg); }',
        '}',
      ].join('\n'),
    )
    // A colour value that would close the block early is replaced by the property's default.
    expect(keyframesRuleFor('k', track('color', [kf('a', 0, 'red; } body { color: red')]))).toContain('0% { color: #ffffff; }')
  })

  function animatorWith(tracks: Track[], children: SceneNode[] = []): SceneNode {
    const a = makeNode('animator')
    a.id = 'anim'
    a.originX = 25
    a.children = children
    a.props.animatedProperties = { clips: [{ ...newClip('c'), id: 'ancl-1', properties: tracks, iterationCount: 'infinite', durationMs: 400 }], defaultClipId: null }
    return a
  }

  test('layers keep enabled tracks on the animator or a descendant; indices close up', () => {
    const child = { ...makeNode('image', 10, 20), id: 'kid', w: 100, h: 50, xUnit: '%', originY: 0 } as SceneNode
    const tracks = [
      track('opacity', [kf('a', 0, 0)], { id: 't1', enabled: false }),
      track('x', [kf('a', 0, 0)], { id: 't2', targetNodeId: 'elsewhere' }),
      track('y', [kf('a', 0, 0)], { id: 't3' }),
      track('borderColor', [kf('a', 0, '#000')], { id: 't4', targetNodeId: 'kid' }),
    ]
    const animator = animatorWith(tracks, [child])
    const layers = animatorLayers(animator, animator.props.animatedProperties as never)
    expect(layers.map((l) => [l.index, l.track.id, l.target, l.className])).toEqual([
      [0, 't3', null, 'scene-anim-clip-ancl-1-layer-0'],
      [1, 't4', 'kid', 'scene-anim-clip-ancl-1-layer-1'],
    ])
    const css = layerCss(layers)
    expect(css).toContain('.scene-anim-clip-ancl-1-layer-0 { position: absolute; inset: 0; transform-origin: 25% 50%; pointer-events: none; }')
    expect(css).toContain(
      '.scene-anim-clip-ancl-1-layer-1 { position: absolute; inset: 0; transform-origin: calc(10% + (100px) * 0.5) calc(20px + (50px) * 0); pointer-events: none; border-style: solid; border-width: 2px; box-sizing: border-box; }',
    )
    expect(css).toContain(
      '.scene-anim--playing-ancl-1 .scene-anim-clip-ancl-1-layer-0 { animation: zvanim-anim-ancl-1-t3 400ms linear infinite forwards; animation-play-state: var(--zvanim-play-state, running); }',
    )
  })
})
