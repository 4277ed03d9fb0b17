import type { SceneDocument, SceneNode } from './sceneTypes'
import { ROOT_ID } from './nodeIds'
import { childrenOf, walkNodes } from './sceneTree'
import { normaliseClipSet } from './animation/clipModel'
import { isPlainObject as isRecord } from '@/kit/plainValues'

export const DEFAULT_DISPLAY_WIDTH = 1280
export const DEFAULT_DISPLAY_HEIGHT = 720

export type SceneReadResult =
  | { ok: true; document: SceneDocument; warnings: string[] }
  | { ok: false; error: string }

/** Fields of a node record in the order they are written; other fields follow in their loaded order. */
const NODE_FIELD_ORDER = [
  'name',
  'id',
  'type',
  'visible',
  'userSelect',
  'x',
  'y',
  'w',
  'h',
  'rotation',
  'scaleX',
  'scaleY',
  'skewX',
  'skewY',
  'originX',
  'originY',
  'opacity',
  'zIndex',
  'props',
  'children',
  'locked',
  'xUnit',
  'yUnit',
  'wUnit',
  'hUnit',
] as const
const KNOWN_NODE_FIELDS = new Set<string>(NODE_FIELD_ORDER)

/** The root as the editor holds it: known fields only, each with its default. */
function normaliseRoot(stored: unknown): SceneNode {
  const r = isRecord(stored) ? stored : {}
  const pick = <T>(key: string, fallback: T, ok: (v: unknown) => boolean): T => (ok(r[key]) ? (r[key] as T) : fallback)
  const isBool = (v: unknown) => typeof v === 'boolean'
  const isNum = (v: unknown) => typeof v === 'number'
  const root: SceneNode = {
    name: pick('name', 'Scene', (v) => typeof v === 'string'),
    id: ROOT_ID,
    type: 'container',
    visible: pick('visible', true, isBool),
    userSelect: pick('userSelect', true, isBool),
    x: pick('x', 0, isNum),
    y: pick('y', 0, isNum),
    w: DEFAULT_DISPLAY_WIDTH,
    h: DEFAULT_DISPLAY_HEIGHT,
    rotation: pick('rotation', 0, isNum),
    opacity: pick('opacity', 1, isNum),
    zIndex: pick('zIndex', 0, isNum),
    props: isRecord(r.props) ? r.props : {},
    children: Array.isArray(r.children) ? (r.children as SceneNode[]) : [],
  }
  for (const key of ['scaleX', 'scaleY', 'skewX', 'skewY', 'originX', 'originY', 'locked', 'xUnit', 'yUnit', 'wUnit', 'hUnit']) {
    if (r[key] !== undefined) root[key] = r[key]
  }
  return root
}

/** Legacy "nineslice" nodes are images drawn as nine-slice borders. With `fillImageDefaults` the
 * editor also gives them the image fields the old type lacked. */
export function convertLegacyNineSlice(root: SceneNode, fillImageDefaults: boolean): void {
  walkNodes(root, (n) => {
    if (n.type !== 'nineslice') return
    n.type = 'image'
    if (!isRecord(n.props)) n.props = {}
    n.props.nineslice = true
    if (!fillImageDefaults) return
    const defaults: Record<string, unknown> = { objectFit: 'contain', alt: '', flipH: false, flipV: false }
    for (const [k, v] of Object.entries(defaults)) if (n.props[k] === undefined) n.props[k] = v
  })
}

export function normaliseAnimators(root: SceneNode): void {
  walkNodes(root, (n) => {
    if (n.type === 'animator' && isRecord(n.props)) n.props.animatedProperties = normaliseClipSet(n.props.animatedProperties)
  })
}

/** Moves every non-root node's `animations` into the root list; the first definition of a key wins. */
function hoistAnimations(root: SceneNode, warnings: string[]): void {
  const kept = Array.isArray(root.props.animations) ? (root.props.animations as { key: string; animation: string }[]) : []
  walkNodes(root, (n) => {
    if (n === root || !Array.isArray(n.props.animations)) return
    for (const entry of n.props.animations as { key: string; animation: string }[]) {
      if (!isRecord(entry)) continue
      const existing = kept.find((k) => k.key === entry.key)
      if (!existing) {
        kept.push(entry)
        continue
      }
      if (existing.animation !== entry.animation) {
        const msg = `Duplicate animation key "${entry.key}" on node "${n.id}" dropped in favor of an earlier definition.`
        console.warn(msg)
        warnings.push(msg)
      }
    }
    n.props.animations = []
  })
  if (kept.length || Array.isArray(root.props.animations)) root.props.animations = kept
}

/**
 * Parses a scene file and repairs it as the editor needs it. A text that is not a JSON object is an
 * error, never an empty scene: saving an empty scene over an unreadable file would lose it.
 */
export function readSceneDocument(text: string): SceneReadResult {
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : String(err) }
  }
  if (!isRecord(parsed)) return { ok: false, error: 'The file does not hold a scene document (expected a JSON object).' }
  // Without a root node this is some other file; an empty scene in its place would be saved over it.
  if (!isRecord(parsed.root)) return { ok: false, error: 'The file does not hold a scene document (it has no root node).' }
  const warnings: string[] = []
  const root = normaliseRoot(parsed.root)
  // Every node needs a props object and a children list to be edited at all.
  walkNodes(root, (n) => {
    if (!isRecord(n.props)) n.props = {}
    if (!Array.isArray(n.children)) n.children = []
    n.children = n.children.filter(isRecord) as SceneNode[]
  })
  convertLegacyNineSlice(root, true)
  walkNodes(root, (n) => {
    if (n.scaleX === undefined) n.scaleX = 1
    if (n.scaleY === undefined) n.scaleY = 1
    if (n.skewX === undefined) n.skewX = 0
    if (n.skewY === undefined) n.skewY = 0
    if (n.originX === undefined) n.originX = 50
    if (n.originY === undefined) n.originY = 50
  })
  normaliseAnimators(root)
  hoistAnimations(root, warnings)
  const refImage = isRecord(parsed.refImage) && typeof parsed.refImage.path === 'string' ? parsed.refImage.path : ''
  return {
    ok: true,
    document: {
      version: typeof parsed.version === 'number' ? parsed.version : 1,
      name: typeof parsed.name === 'string' ? parsed.name : '',
      description: typeof parsed.description === 'string' ? parsed.description : '',
      refImage: { path: refImage },
      root,
    },
    warnings,
  }
}

function orderedNode(node: SceneNode, isRoot: boolean): Record<string, unknown> {
  const out: Record<string, unknown> = {}
  for (const key of NODE_FIELD_ORDER) {
    if (node[key] === undefined) continue
    out[key] = key === 'children' ? childrenOf(node).map((c) => orderedNode(c, false)) : node[key]
  }
  if (!isRoot) for (const key of Object.keys(node)) if (!KNOWN_NODE_FIELDS.has(key) && node[key] !== undefined) out[key] = node[key]
  return out
}

/** The file text: two-space JSON, top-level keys in their fixed order, unknown top-level and root
 * fields left out, unknown props and node fields kept. */
export function writeSceneDocument(doc: SceneDocument): string {
  const out = {
    version: doc.version ?? 1,
    name: doc.name ?? '',
    description: doc.description ?? '',
    refImage: { path: doc.refImage?.path ?? '' },
    root: orderedNode(doc.root, true),
  }
  return JSON.stringify(out, null, 2)
}
