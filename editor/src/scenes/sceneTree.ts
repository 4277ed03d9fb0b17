import type { SceneNode } from './sceneTypes'

/** Pre-order walk, the given node first. Return false from `visit` to skip a node's children. */
export function walkNodes(node: SceneNode, visit: (node: SceneNode, parent: SceneNode | null, depth: number) => unknown): void {
  const step = (n: SceneNode, parent: SceneNode | null, depth: number) => {
    if (visit(n, parent, depth) === false) return
    for (const child of childrenOf(n)) step(child, n, depth + 1)
  }
  step(node, null, 0)
}

export function childrenOf(node: SceneNode): SceneNode[] {
  return Array.isArray(node.children) ? node.children : []
}

export function findNode(root: SceneNode, id: string): SceneNode | null {
  let found: SceneNode | null = null
  walkNodes(root, (n) => {
    if (found) return false
    if (n.id === id) found = n
  })
  return found
}

export function findParent(root: SceneNode, id: string): SceneNode | null {
  let found: SceneNode | null = null
  walkNodes(root, (n) => {
    if (found) return false
    if (childrenOf(n).some((c) => c.id === id)) found = n
  })
  return found
}

export interface PickerEntry {
  id: string
  name: string
  depth: number
}

/** Every descendant in pre-order for node pickers; what a Scene Instance holds is not offered. */
export function flattenForPickers(root: SceneNode): PickerEntry[] {
  const out: PickerEntry[] = []
  walkNodes(root, (n, _parent, depth) => {
    if (n !== root) out.push({ id: n.id, name: n.name, depth: depth - 1 })
    if (n !== root && n.type === 'scene') return false
  })
  return out
}

const OPAQUE_TYPES = new Set(['scene', 'scene3d', 'spine'])

/** IDs of all descendants, not looking inside sub-scene, 3D and Spine nodes. */
export function descendantIds(node: SceneNode): string[] {
  const out: string[] = []
  const step = (n: SceneNode) => {
    for (const child of childrenOf(n)) {
      out.push(child.id)
      if (!OPAQUE_TYPES.has(child.type)) step(child)
    }
  }
  step(node)
  return out
}

/** The scenePath of every Scene Instance anywhere in the tree. */
export function referencedScenes(root: SceneNode): Set<string> {
  const out = new Set<string>()
  walkNodes(root, (n) => {
    if (n.type === 'scene' && typeof n.props?.scenePath === 'string' && n.props.scenePath) out.add(n.props.scenePath)
  })
  return out
}
