// Reading, writing and editing a 3D scene document (.zv3d). Every operation works on the in-memory
// tree the 3D scene editor holds; the file is written only on save.

import { NODE_PROP_DEFAULTS } from '@runtime/managers/zv3dDefaults.js'
import type { ParseResult } from '@/kit/document/documentModel'
import { generateNodeId, ROOT_ID } from '../nodeIds'
import { environmentDefaults, IDENTITY_TRANSFORM_3D, type Node3DType, type Scene3DFileFields, type Scene3DNode } from './scene3dTypes'

export interface Scene3DDocument extends Scene3DFileFields {
  root: Scene3DNode
}

export const NODE3D_TYPES: readonly Node3DType[] = ['group', 'mesh', 'light_point', 'light_directional', 'camera']

/** The props of a new node of each type: the game's own defaults, copied so the node may change them. */
export function typePropDefaults(type: string): Record<string, unknown> {
  return Object.hasOwn(NODE_PROP_DEFAULTS, type) ? { ...NODE_PROP_DEFAULTS[type as keyof typeof NODE_PROP_DEFAULTS] } : {}
}

const MAX_DEPTH = 64
const MAX_NODES = 20000
const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v)
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback)
const str = (v: unknown, fallback: string) => (typeof v === 'string' ? v : fallback)

/**
 * A node read from a file, every field given its default. Nodes of the older ambient-light form are
 * dropped here; their light is taken into the root by `readScene3dDocument`.
 */
function readNode(value: Record<string, unknown>, depth: number, count: { n: number }): Scene3DNode {
  const type = str(value.type, 'group')
  const node: Scene3DNode = {
    id: str(value.id, generateNodeId(type)),
    name: str(value.name, type),
    type,
    visible: value.visible !== false,
    x: num(value.x, 0),
    y: num(value.y, 0),
    z: num(value.z, 0),
    rotationX: num(value.rotationX, 0),
    rotationY: num(value.rotationY, 0),
    rotationZ: num(value.rotationZ, 0),
    scaleX: num(value.scaleX, 1),
    scaleY: num(value.scaleY, 1),
    scaleZ: num(value.scaleZ, 1),
    props: { ...typePropDefaults(type), ...(isRecord(value.props) ? value.props : {}) },
    children: [],
  }
  if (value.locked === true) node.locked = true
  if (Array.isArray(value.children) && depth < MAX_DEPTH) {
    for (const child of value.children) {
      if (!isRecord(child) || child.type === 'light_ambient') continue
      if (++count.n > MAX_NODES) break
      node.children.push(readNode(child, depth + 1, count))
    }
  }
  return node
}

function firstAmbient(value: unknown, depth = 0): Record<string, unknown> | null {
  if (!isRecord(value) || depth > MAX_DEPTH || !Array.isArray(value.children)) return null
  for (const child of value.children) {
    if (isRecord(child) && child.type === 'light_ambient') return isRecord(child.props) ? child.props : {}
    const found = firstAmbient(child, depth + 1)
    if (found) return found
  }
  return null
}

/** A .zv3d file's document; a file that is not JSON or not an object is an error, never an empty scene. */
export function readScene3dDocument(text: string): ParseResult<Scene3DDocument> {
  let data: unknown
  try {
    data = JSON.parse(text)
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : String(err) }
  }
  if (!isRecord(data)) return { ok: false, error: 'not a JSON object' }
  if (data.root !== undefined && !isRecord(data.root)) return { ok: false, error: '"root" is not an object' }
  const rootValue = isRecord(data.root) ? data.root : {}
  const root = readNode(rootValue, 0, { n: 0 })
  root.id = ROOT_ID
  root.type = 'group'
  root.props = { ...environmentDefaults(), ...(isRecord(rootValue.props) ? rootValue.props : {}) }
  const ambient = firstAmbient(rootValue)
  if (ambient) {
    if (ambient.color !== undefined) root.props.ambientColor = ambient.color
    if (ambient.intensity !== undefined) root.props.ambientIntensity = ambient.intensity
  }
  return { ok: true, doc: { version: num(data.version, 1), name: str(data.name, ''), description: str(data.description, ''), root } }
}

/** The file's text: two-space JSON, keys in the file's order. */
export function writeScene3dDocument(doc: Scene3DDocument): string {
  return JSON.stringify({ version: doc.version, name: doc.name, description: doc.description, root: doc.root }, null, 2)
}

export function findNode3d(root: Scene3DNode, id: string): Scene3DNode | null {
  if (root.id === id) return root
  for (const child of root.children) {
    const found = findNode3d(child, id)
    if (found) return found
  }
  return null
}

export function findParent3d(root: Scene3DNode, id: string): Scene3DNode | null {
  for (const child of root.children) {
    if (child.id === id) return root
    const found = findParent3d(child, id)
    if (found) return found
  }
  return null
}

function allIds(root: Scene3DNode, into = new Set<string>()): Set<string> {
  into.add(root.id)
  for (const c of root.children) allIds(c, into)
  return into
}

/** A new node of `type` at the origin, named by its type and made unique against the tree's IDs. */
export function makeNode3d(type: Node3DType, root: Scene3DNode | null): Scene3DNode {
  const ids = root ? allIds(root) : new Set<string>()
  let name: string = type
  for (let i = 1; ids.has(name); i++) name = `${type} ${i}`
  return {
    id: generateNodeId(type),
    name,
    type,
    visible: true,
    ...IDENTITY_TRANSFORM_3D,
    props: typePropDefaults(type),
    children: [],
  }
}

/** Adds a node of `type` as the last child of `parentId`; gives the new node, or null. */
export function addNode3d(root: Scene3DNode, parentId: string, type: Node3DType): Scene3DNode | null {
  const parent = findNode3d(root, parentId)
  if (!parent) return null
  const node = makeNode3d(type, root)
  parent.children.push(node)
  return node
}

/** Removes a node and its subtree; the root stays. */
export function deleteNode3d(root: Scene3DNode, id: string): boolean {
  if (id === ROOT_ID) return false
  const parent = findParent3d(root, id)
  if (!parent) return false
  parent.children = parent.children.filter((c) => c.id !== id)
  return true
}

/** A copy of a node with new IDs throughout (names kept), moved by 0.5 on x, placed right after it. */
export function duplicateNode3d(root: Scene3DNode, id: string): Scene3DNode | null {
  if (id === ROOT_ID) return null
  const parent = findParent3d(root, id)
  const source = parent?.children.find((c) => c.id === id)
  if (!parent || !source) return null
  const copy = JSON.parse(JSON.stringify(source)) as Scene3DNode
  const renew = (n: Scene3DNode) => {
    n.id = generateNodeId(n.type)
    n.children.forEach(renew)
  }
  renew(copy)
  copy.x += 0.5
  parent.children.splice(parent.children.indexOf(source) + 1, 0, copy)
  return copy
}

export type DropPlace = 'before' | 'inside' | 'after'

/** Where a drop on a tree row lands: the top 28 % before it, the bottom 28 % after it, else inside. */
export function dropPlaceAt(offsetY: number, rowHeight: number): DropPlace {
  const f = rowHeight > 0 ? offsetY / rowHeight : 0.5
  return f < 0.28 ? 'before' : f > 0.72 ? 'after' : 'inside'
}

/**
 * Moves a node before, into (as first child) or after a target. Refused for the root, onto itself,
 * or onto a node inside its own subtree; a drop before or after the root goes inside it.
 */
export function moveNode3d(root: Scene3DNode, id: string, targetId: string, place: DropPlace): boolean {
  if (id === ROOT_ID || id === targetId) return false
  const node = findNode3d(root, id)
  if (!node || findNode3d(node, targetId)) return false
  const target = findNode3d(root, targetId)
  if (!target) return false
  const where: DropPlace = targetId === ROOT_ID ? 'inside' : place
  const from = findParent3d(root, id)!
  from.children = from.children.filter((c) => c.id !== id)
  if (where === 'inside') {
    target.children.unshift(node)
    return true
  }
  const parent = findParent3d(root, targetId)!
  const at = parent.children.findIndex((c) => c.id === targetId)
  parent.children.splice(where === 'before' ? at : at + 1, 0, node)
  return true
}

const DEG = 180 / Math.PI
const tidy = (v: number) => Math.round(v * 1e6) / 1e6

/** Writes an object's transform (rotation in radians, as a gizmo leaves it) into a node, in degrees. */
export function setTransformFrom3d(
  node: Scene3DNode,
  position: { x: number; y: number; z: number },
  rotation: { x: number; y: number; z: number },
  scale: { x: number; y: number; z: number },
): void {
  node.x = tidy(position.x)
  node.y = tidy(position.y)
  node.z = tidy(position.z)
  node.rotationX = tidy(rotation.x * DEG)
  node.rotationY = tidy(rotation.y * DEG)
  node.rotationZ = tidy(rotation.z * DEG)
  node.scaleX = tidy(scale.x)
  node.scaleY = tidy(scale.y)
  node.scaleZ = tidy(scale.z)
}

/** Snapshots for undo: whole-tree copies, at most 100, with a cursor. */
export class Scene3DHistory {
  private entries: string[] = []
  private cursor = -1
  constructor(private readonly limit = 100) {}

  reset(root: Scene3DNode): void {
    this.entries = [JSON.stringify(root)]
    this.cursor = 0
  }

  record(root: Scene3DNode): void {
    const snap = JSON.stringify(root)
    if (this.entries[this.cursor] === snap) return
    this.entries = this.entries.slice(0, this.cursor + 1)
    this.entries.push(snap)
    if (this.entries.length > this.limit) this.entries.shift()
    this.cursor = this.entries.length - 1
  }

  undo(): Scene3DNode | null {
    if (this.cursor <= 0) return null
    return JSON.parse(this.entries[--this.cursor]) as Scene3DNode
  }

  redo(): Scene3DNode | null {
    if (this.cursor >= this.entries.length - 1) return null
    return JSON.parse(this.entries[++this.cursor]) as Scene3DNode
  }
}
