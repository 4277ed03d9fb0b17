import { toRaw } from 'vue'
import type { SceneNode } from '../sceneTypes'
import { descendantIds } from '../sceneTree'
import { propertyDefinition } from './animatableProperties'
import { layerClassName } from './animatorLayers'
import type { Clip, Track } from './clipModel'
import { sampleTrack } from './sampling'

// Shows one moment of a clip on the scene editor's canvas. Each kept track already has its own layer
// element there (the same wrapper structure the compiled game uses); the preview writes the track's
// sampled value onto that element inline, so the canvas shows exactly what the layer's keyframes give
// at that moment, and wiping the inline values returns the canvas to the document's own look. Vue
// never sets a style on layer elements, so these writes survive its re-renders.

interface Written {
  el: HTMLElement
  property: string
}

export class ClipPreview {
  private written: Written[] = []
  private cache = new Map<string, HTMLElement>()

  constructor(private readonly root: () => ParentNode | null = () => (typeof document === 'undefined' ? null : document)) {}

  /** Shows the clip at time t (0..1); returns how many layer elements were written. */
  show(animator: SceneNode, clip: Clip, t: number): number {
    // Plain objects: this runs on every frame of playback and scrubbing, where reading through
    // reactive proxies would cost more than the sampling itself.
    const layers = keptLayers(toRaw(animator), toRaw(clip))
    const seen = new Set<Written>()
    let count = 0
    for (const layer of layers) {
      const el = this.element(layer.className)
      if (!el) continue
      let def
      try {
        def = propertyDefinition(layer.track.property)
      } catch {
        continue
      }
      el.style.setProperty(def.cssProperty, def.cssValue(String(sampleTrack(layer.track, t))))
      let entry = this.written.find((w) => w.el === el && w.property === def.cssProperty)
      if (!entry) this.written.push((entry = { el, property: def.cssProperty }))
      seen.add(entry)
      count++
    }
    // A track removed, muted or moved since the last frame leaves its old layer element untouched.
    this.written = this.written.filter((w) => {
      if (seen.has(w)) return true
      w.el.style.removeProperty(w.property)
      return false
    })
    return count
  }

  /** Gives every written element back its document look. */
  clear(): void {
    for (const w of this.written) w.el.style.removeProperty(w.property)
    this.written = []
    this.cache.clear()
  }

  private element(className: string): HTMLElement | null {
    const cached = this.cache.get(className)
    if (cached?.isConnected) return cached
    const found = this.root()?.querySelector<HTMLElement>(`.se-layer.${CSS.escape(className)}`) ?? null
    if (found) this.cache.set(className, found)
    else this.cache.delete(className)
    return found
  }
}

/**
 * The layer class of every track that has a layer on the canvas: enabled, and acting on the animator
 * or one of its descendants, counted in track order as the layer CSS counts them.
 */
function keptLayers(animator: SceneNode, clip: Clip): { className: string; track: Track }[] {
  let descendants: Set<string> | null = null
  const out: { className: string; track: Track }[] = []
  for (const track of clip.properties ?? []) {
    if (!track || track.enabled === false) continue
    const target = track.targetNodeId ?? null
    if (target !== null && !(descendants ??= new Set(descendantIds(animator))).has(target)) continue
    out.push({ className: layerClassName(animator.id, clip.id, out.length), track })
  }
  return out
}
