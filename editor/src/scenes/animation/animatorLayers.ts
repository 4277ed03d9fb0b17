import type { SceneNode } from '../sceneTypes'
import { descendantIds, findNode } from '../sceneTree'
import { cssNumber, cssUnit, cssValue } from '../compiler/cssText'
import { cssIdent } from '@/kit/gameText'
import { propertyDefinition } from './animatableProperties'
import { DEFAULT_DURATION_MS, DEFAULT_EASING, type Clip, type ClipSet, type Track } from './clipModel'

// Each kept track of a clip animates its own wrapper element ("layer"), so tracks that animate the
// same CSS property (two transforms, two filters) compose instead of overriding one another.

export interface AnimatorLayer {
  clipId: string
  index: number
  track: Track
  className: string
  playingClass: string
  keyframesName: string
  keyframesRule: string
  baseDeclarations: string
  playingDeclarations: string
  /** The node the layer wraps, or null for a layer nested inside the animator itself. */
  target: string | null
}

export const playingClassName = (animatorId: string, clipId: string) => `scene-${animatorId}--playing-${clipId}`
export const layerClassName = (animatorId: string, clipId: string, i: number) => `scene-${animatorId}-clip-${clipId}-layer-${i}`
export const keyframesName = (animatorId: string, clipId: string, trackId: string) => `zvanim-${animatorId}-${clipId}-${trackId}`

const FILL_MODES = new Set(['none', 'forwards', 'backwards', 'both'])

/** "12.5%" style percentage of a keyframe time, to a tenth of a percent. */
export function keyframePercent(time: number): string {
  return `${Math.round(cssNumber(time, 0) * 1000) / 10}%`
}

function cubicBezierCss(curve: unknown): string {
  const c = Array.isArray(curve) && curve.length === 4 ? curve : DEFAULT_EASING
  const [x1, y1, x2, y2] = c.map((v, i) => cssNumber(v, DEFAULT_EASING[i]))
  return `cubic-bezier(${x1}, ${y1}, ${x2}, ${y2})`
}

function keyframeValueCss(track: Track, value: unknown): string {
  const def = propertyDefinition(track.property)
  const v = def.kind === 'color' ? (cssValue(value) ?? String(def.defaultValue)) : String(cssNumber(value, Number(def.defaultValue)))
  return def.cssValue(v)
}

export function keyframesRuleFor(name: string, track: Track): string {
  const def = propertyDefinition(track.property)
  const keys = [...(track.keyframes ?? [])].sort((a, b) => cssNumber(a.time, 0) - cssNumber(b.time, 0))
  const blocks = keys.map((k, i) => {
    const timing = i < keys.length - 1 ? ` animation-timing-function: ${cubicBezierCss(k.easeOut)};` : ''
    return `  ${keyframePercent(k.time)} { ${def.cssProperty}: ${keyframeValueCss(track, k.value)};${timing} }`
  })
  return `@keyframes ${cssIdent(name)} {\n${blocks.join('\n')}${blocks.length ? '\n' : ''}}`
}

function pivot(pos: unknown, posUnit: unknown, size: unknown, sizeUnit: unknown, origin: unknown): string {
  return `calc(${cssNumber(pos, 0)}${cssUnit(posUnit)} + (${cssNumber(size, 0)}${cssUnit(sizeUnit)}) * ${cssNumber(origin, 50) / 100})`
}

function layerOrigin(animator: SceneNode, target: SceneNode | null): string {
  if (!target) return `${cssNumber(animator.originX, 50)}% ${cssNumber(animator.originY, 50)}%`
  return `${pivot(target.x, target.xUnit, target.w, target.wUnit, target.originX)} ${pivot(target.y, target.yUnit, target.h, target.hUnit, target.originY)}`
}

function iterationsCss(clip: Clip): string {
  return clip.iterationCount === 'infinite' ? 'infinite' : String(cssNumber(clip.iterationCount, 1))
}

/** Enabled tracks that act on the animator or one of its descendants, per clip, in track order. */
export function animatorLayers(animator: SceneNode, clipSet: ClipSet): AnimatorLayer[] {
  const descendants = new Set(descendantIds(animator))
  const layers: AnimatorLayer[] = []
  for (const clip of clipSet.clips ?? []) {
    let index = 0
    for (const track of clip.properties ?? []) {
      if (!track || track.enabled === false) continue
      const targetId = track.targetNodeId ?? null
      if (targetId !== null && !descendants.has(targetId)) continue
      const target = targetId === null ? null : findNode(animator, targetId)
      const def = propertyDefinition(track.property)
      const name = keyframesName(animator.id, clip.id, track.id)
      const border = def.key === 'borderColor' ? ' border-style: solid; border-width: 2px; box-sizing: border-box;' : ''
      const fill = FILL_MODES.has(clip.fillMode) ? clip.fillMode : 'forwards'
      const duration = cssNumber(clip.durationMs, DEFAULT_DURATION_MS)
      layers.push({
        clipId: clip.id,
        index,
        track,
        className: layerClassName(animator.id, clip.id, index),
        playingClass: playingClassName(animator.id, clip.id),
        keyframesName: name,
        keyframesRule: keyframesRuleFor(name, track),
        baseDeclarations: `position: absolute; inset: 0; transform-origin: ${layerOrigin(animator, target)}; pointer-events: none;${border}`,
        playingDeclarations: `animation: ${cssIdent(name)} ${duration}ms linear ${iterationsCss(clip)} ${fill}; animation-play-state: var(--zvanim-play-state, running);`,
        target: targetId,
      })
      index++
    }
  }
  return layers
}

export function layerCss(layers: AnimatorLayer[]): string {
  return layers
    .map((l) =>
      [
        l.keyframesRule,
        `.${cssIdent(l.className)} { ${l.baseDeclarations} }`,
        `.${cssIdent(l.playingClass)} .${cssIdent(l.className)} { ${l.playingDeclarations} }`,
      ].join('\n'),
    )
    .join('\n')
}

/** True when some clip would animate anything, i.e. the animator needs layer CSS at all. */
export function hasEnabledTrack(clipSet: ClipSet): boolean {
  return (clipSet.clips ?? []).some((c) => (c.properties ?? []).some((t) => t && t.enabled !== false))
}

/** Throws "Unknown animatable property: <key>" for the first track naming an unknown property. */
export function checkTrackProperties(clipSet: ClipSet): void {
  for (const clip of clipSet.clips ?? []) for (const track of clip.properties ?? []) if (track) propertyDefinition(track.property)
}
