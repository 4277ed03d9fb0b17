import type { SceneNode } from '../sceneTypes'
import { propertyDefinition } from './animatableProperties'
import { animatorLayers } from './animatorLayers'
import type { Clip } from './clipModel'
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
    const layers = animatorLayers(animator, { clips: [clip], defaultClipId: null })
    const seen = new Set<HTMLElement>()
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
      if (!this.written.some((w) => w.el === el && w.property === def.cssProperty)) this.written.push({ el, property: def.cssProperty })
      seen.add(el)
      count++
    }
    // A track removed, muted or moved since the last frame leaves its old layer element untouched.
    this.written = this.written.filter((w) => {
      if (seen.has(w.el)) return true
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
