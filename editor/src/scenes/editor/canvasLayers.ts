import type { SceneNode } from '../sceneTypes'
import { childrenOf, walkNodes } from '../sceneTree'
import type { ClipSet } from '../animation/clipModel'
import { animatorLayers } from '../animation/animatorLayers'
import { isMaskingImage, maskLayerClass } from '../compiler/nodeCss'
import { isPlainObject } from '@/kit/plainValues'

// The wrapper elements the canvas draws around and inside nodes, in the same structure as the
// compiled scene: untargeted animator layers nest inside the animator (its children go into the
// innermost), while mask layers and targeted animator layers wrap their target node, the first
// pending layer outermost (masks first, then animators from the outside in).

export interface LayerPlan {
  /** Node ID → wrapper classes, outermost first. */
  wrappers: Map<string, string[]>
  /** Animator ID → nested layer classes, outermost first. */
  inner: Map<string, string[]>
}


export function layerPlan(root: SceneNode): LayerPlan {
  const wrappers = new Map<string, string[]>()
  const inner = new Map<string, string[]>()
  const add = (id: string, cls: string) => {
    const list = wrappers.get(id) ?? []
    list.push(cls)
    wrappers.set(id, list)
  }
  const ids = new Set<string>()
  walkNodes(root, (n) => void ids.add(n.id))
  // Masks: pre-order, not looking inside Scene Instances (their content is another scene).
  const visitMasks = (node: SceneNode) => {
    for (const child of childrenOf(node)) {
      if (isMaskingImage(child) && ids.has(String(child.props.maskTargetId))) {
        add(String(child.props.maskTargetId), maskLayerClass(String(child.props.maskTargetId), child.id))
      }
      if (child.type !== 'scene') visitMasks(child)
    }
  }
  visitMasks(root)
  walkNodes(root, (n) => {
    if (n.type !== 'animator' || !isPlainObject(n.props.animatedProperties)) return
    let layers
    try {
      layers = animatorLayers(n, n.props.animatedProperties as unknown as ClipSet)
    } catch {
      return
    }
    const own: string[] = []
    for (const layer of layers) {
      if (layer.target === null) own.push(layer.className)
      else add(layer.target, layer.className)
    }
    if (own.length) inner.set(n.id, own)
  })
  return { wrappers, inner }
}
