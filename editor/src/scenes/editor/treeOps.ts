import type { NodeType, SceneDocument, SceneNode } from '../sceneTypes'
import { makeNode, nodeTypeInfo } from '../nodeDefaults'
import { generateNodeId, ROOT_ID, uniqueNodeName } from '../nodeIds'
import { childrenOf, findNode, findParent, walkNodes } from '../sceneTree'
import type { ClipSet } from '../animation/clipModel'
import { jsonCopy } from '@/kit/plainValues'

// Operations on the node tree that the tree panel, the canvas and the menus share. They change the
// tree in place and say what happened; the store around them records history and the dirty flag.

/** Types whose rows take no children: a drop "inside" them lands after them instead. */
export const LEAF_TYPES = new Set(['scene', 'scene3d', 'spine'])

export function acceptsChildren(node: SceneNode): boolean {
  if (node.id === ROOT_ID) return true
  return nodeTypeInfo(node.type)?.acceptsChildren ?? !LEAF_TYPES.has(node.type)
}

/** Where a new child of `parent` goes: 40 + 20 × the children it already has, on both axes. */
export function newChildPosition(parent: SceneNode): number {
  return 40 + 20 * childrenOf(parent).length
}

/** Adds a node of a type as the parent's last child; null when the parent takes no children. */
export function addChild(root: SceneNode, parentId: string, type: NodeType): SceneNode | null {
  const parent = findNode(root, parentId)
  if (!parent || !acceptsChildren(parent)) return null
  const at = newChildPosition(parent)
  const node = makeNode(type, at, at, root)
  parent.children = [...childrenOf(parent), node]
  return node
}

/** Removes a node and its subtree; the root is never removed. */
export function removeNode(root: SceneNode, id: string): SceneNode | null {
  if (id === ROOT_ID) return null
  const parent = findParent(root, id)
  if (!parent) return null
  const index = parent.children.findIndex((c) => c.id === id)
  const [removed] = parent.children.splice(index, 1)
  return removed ?? null
}

export function isInSubtree(node: SceneNode, id: string): boolean {
  let found = false
  walkNodes(node, (n) => {
    if (found) return false
    if (n.id === id) found = true
  })
  return found
}

const clone = jsonCopy

/**
 * A deep copy of a subtree for "Duplicate": every node gets a new generated ID and a fresh name,
 * loses its reference, and animator tracks that aimed at nodes of the source subtree aim at their
 * copies (a target without a copy becomes null). Mask targets are left as they are.
 */
export function copySubtree(root: SceneNode, source: SceneNode, uuid: () => string = () => crypto.randomUUID()): SceneNode {
  const copy = clone(source)
  const idMap = new Map<string, string>()
  walkNodes(copy, (n) => {
    const fresh = generateNodeId(n.type, uuid())
    idMap.set(n.id, fresh)
    n.id = fresh
    if (n.props && typeof n.props === 'object') n.props.referenceable = false
  })
  walkNodes(copy, (n) => {
    n.name = uniqueNodeName(root, n.name)
    if (n.type !== 'animator') return
    const set = n.props.animatedProperties as ClipSet | undefined
    for (const clip of set?.clips ?? []) {
      for (const track of clip.properties ?? []) {
        if (track && typeof track.targetNodeId === 'string') track.targetNodeId = idMap.get(track.targetNodeId) ?? null
      }
    }
  })
  return copy
}

/** Duplicates a node right after itself, moved by 20, 20; returns the copy, or null for the root. */
export function duplicateNode(root: SceneNode, id: string, uuid?: () => string): SceneNode | null {
  if (id === ROOT_ID) return null
  const parent = findParent(root, id)
  const source = parent?.children.find((c) => c.id === id)
  if (!parent || !source) return null
  const copy = copySubtree(root, source, uuid)
  copy.x = (typeof copy.x === 'number' ? copy.x : 0) + 20
  copy.y = (typeof copy.y === 'number' ? copy.y : 0) + 20
  parent.children.splice(parent.children.indexOf(source) + 1, 0, copy)
  return copy
}

// ---- tree drag and drop ------------------------------------------------------------------------

export type DropPosition = 'before' | 'after' | 'inside'

/** Top 28 % of a row: before; bottom 28 %: after; otherwise inside. */
export function dropPositionAt(offsetY: number, rowHeight: number): DropPosition {
  if (rowHeight <= 0) return 'inside'
  const f = offsetY / rowHeight
  if (f < 0.28) return 'before'
  if (f > 0.72) return 'after'
  return 'inside'
}

/** Where a node placed relative to a target row ends up: its new parent and index. */
export function dropPlace(root: SceneNode, targetId: string, position: DropPosition): { parent: SceneNode; index: number } | null {
  const target = findNode(root, targetId)
  if (!target) return null
  if (target.id === ROOT_ID) return { parent: root, index: 0 }
  if (position === 'inside' && acceptsChildren(target)) return { parent: target, index: 0 }
  const parent = findParent(root, targetId)
  if (!parent) return null
  const at = parent.children.findIndex((c) => c.id === targetId)
  return { parent, index: position === 'before' ? at : at + 1 }
}

/**
 * Moves a node to a place next to or inside a target row. A drop on the node itself or anywhere in
 * its own subtree changes nothing. Returns the new parent when the node moved.
 */
export function moveNode(root: SceneNode, draggedId: string, targetId: string, position: DropPosition): SceneNode | null {
  if (draggedId === ROOT_ID) return null
  const dragged = findNode(root, draggedId)
  if (!dragged || isInSubtree(dragged, targetId)) return null
  const oldParent = findParent(root, draggedId)
  if (!oldParent) return null
  const oldIndex = oldParent.children.indexOf(dragged)
  oldParent.children.splice(oldIndex, 1)
  const place = dropPlace(root, targetId, position)
  if (!place) {
    oldParent.children.splice(oldIndex, 0, dragged)
    return null
  }
  place.parent.children = childrenOf(place.parent)
  place.parent.children.splice(place.index, 0, dragged)
  return place.parent
}

/** Inserts a new node at a drop place (root row: as the root's first child). */
export function insertAt(root: SceneNode, targetId: string, position: DropPosition, node: SceneNode): SceneNode | null {
  const place = dropPlace(root, targetId, position)
  if (!place) return null
  place.parent.children = childrenOf(place.parent)
  place.parent.children.splice(place.index, 0, node)
  return place.parent
}

// ---- converting a subtree into a sub-scene --------------------------------------------------------

/** The document of a new sub-scene made from a node: a bare root holding a copy of it at 0, 0. */
export function subSceneDocumentFor(node: SceneNode, name: string): SceneDocument {
  const child = clone(node)
  child.x = 0
  child.y = 0
  return {
    version: 1,
    name,
    description: '',
    refImage: { path: '' },
    root: {
      id: ROOT_ID,
      name,
      type: 'container',
      visible: true,
      userSelect: true,
      x: 0,
      y: 0,
      w: node.w,
      h: node.h,
      rotation: 0,
      scaleX: 1,
      scaleY: 1,
      skewX: 0,
      skewY: 0,
      originX: 50,
      originY: 50,
      opacity: 1,
      zIndex: 0,
      props: { overflow: 'visible' },
      children: [child],
    },
  }
}

/**
 * Replaces a node by a Scene Instance of `scenePath` at the same index. The instance takes over the
 * node's ID, name, visibility, lock, size, transform, opacity and z-index; not its units.
 */
export function replaceWithInstance(root: SceneNode, id: string, scenePath: string): SceneNode | null {
  const parent = findParent(root, id)
  const node = parent?.children.find((c) => c.id === id)
  if (!parent || !node) return null
  const instance = makeNode('scene', node.x, node.y, root)
  Object.assign(instance, {
    id: node.id,
    name: node.name,
    visible: node.visible,
    w: node.w,
    h: node.h,
    rotation: node.rotation,
    scaleX: node.scaleX ?? 1,
    scaleY: node.scaleY ?? 1,
    skewX: node.skewX ?? 0,
    skewY: node.skewY ?? 0,
    originX: node.originX ?? 50,
    originY: node.originY ?? 50,
    opacity: node.opacity,
    zIndex: node.zIndex,
  })
  if (node.locked !== undefined) instance.locked = node.locked
  instance.props.scenePath = scenePath
  parent.children.splice(parent.children.indexOf(node), 1, instance)
  return instance
}

/** Characters that cannot stand in a file name on the platforms the editor runs on. */
export function hasBadFileNameCharacters(name: string): boolean {
  return /[\\/:*?"<>|\u0000-\u001f]/.test(name) || name === '.' || name === '..'
}

/** The ancestors of a node below the root, outermost first (empty for top-level nodes). */
export function ancestorsOf(root: SceneNode, id: string): SceneNode[] {
  const path: SceneNode[] = []
  const visit = (node: SceneNode): boolean => {
    if (node.id === id) return true
    for (const child of childrenOf(node)) {
      if (visit(child)) {
        if (node.id !== ROOT_ID) path.unshift(node)
        return true
      }
    }
    return false
  }
  visit(root)
  return path
}
