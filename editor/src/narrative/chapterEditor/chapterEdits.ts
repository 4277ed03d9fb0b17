// Edits of a chapter's node set made on the canvas: creating, duplicating, repairing broken links,
// deleting and choosing the start node. Each keeps the link caches current; the story store wraps
// them so that every edit also marks the chapter as changed.

import { newNode, type ChapterDocument, type ChapterNode } from '../chapterDocument'
import { findNode, generateUniqueNodeId, updateAllConnections } from '../linkGraph'

export const DEFAULT_NODE_PROPOSAL = 'node'
export const DUPLICATE_OFFSET = 50
export const FIX_LINK_COLUMN = 200
export const FIX_LINK_ROW = 90

/** Adds a node at (x, y) under a unique id made from the proposal; returns that id. */
export function addNode(chapter: ChapterDocument, proposal: string, x: number, y: number, content = ''): string {
  const id = generateUniqueNodeId(chapter, proposal || DEFAULT_NODE_PROPOSAL)
  chapter.nodes.push(newNode(id, x, y, content))
  updateAllConnections(chapter)
  return id
}

/** A copy of a node's content below and to the right of it; tags and the start flag stay behind. */
export function duplicateNode(chapter: ChapterDocument, id: string): string | null {
  const node = findNode(chapter, id)
  if (!node) return null
  const content = typeof node.content === 'string' ? node.content : ''
  return addNode(chapter, node.id, node.x + DUPLICATE_OFFSET, node.y + DUPLICATE_OFFSET, content)
}

/** Where the i-th node made for a broken link goes: a column right of the node, centred on it. */
export function brokenLinkPlace(node: Pick<ChapterNode, 'x' | 'y'>, index: number, brokenCount: number): { x: number; y: number } {
  return { x: node.x + FIX_LINK_COLUMN, y: node.y + index * FIX_LINK_ROW - (brokenCount / 2) * FIX_LINK_ROW + FIX_LINK_ROW / 2 }
}

/**
 * Creates one node for every distinct broken link target of a node, named after the target. A target
 * that is not a valid id (say "Cave") gets the normalised id, so that link stays broken.
 */
export function fixBrokenLinks(chapter: ChapterDocument, id: string): string[] {
  const node = findNode(chapter, id)
  if (!node || !Array.isArray(node.brokenLinks) || !node.brokenLinks.length) return []
  const broken = [...node.brokenLinks]
  const targets = [...new Set(broken)]
  return targets.map((target, i) => {
    const at = brokenLinkPlace(node, i, broken.length)
    return addNode(chapter, target, at.x, at.y)
  })
}

/**
 * Removes nodes and every connection to them, then recomputes links, so links to them show as broken.
 * Nothing is removed when the set holds the start node or no node of the chapter; returns whether
 * anything was.
 */
export function deleteNodes(chapter: ChapterDocument, ids: Iterable<string>): boolean {
  const doomed = new Set(ids)
  const victims = chapter.nodes.filter((n) => doomed.has(n.id))
  if (!victims.length || victims.some((n) => n.isStartNode === true)) return false
  chapter.nodes = chapter.nodes.filter((n) => !doomed.has(n.id))
  for (const n of chapter.nodes) {
    if (Array.isArray(n.connections)) n.connections = n.connections.filter((c) => !doomed.has(c))
  }
  updateAllConnections(chapter)
  return true
}

/** Makes one node the start node and clears the flag everywhere else. */
export function setStartNode(chapter: ChapterDocument, id: string): boolean {
  const node = findNode(chapter, id)
  if (!node) return false
  for (const n of chapter.nodes) if (n !== node && n.isStartNode !== undefined) n.isStartNode = false
  node.isStartNode = true
  return true
}

export function startNodeOf(chapter: ChapterDocument | null | undefined): ChapterNode | null {
  return chapter?.nodes.find((n) => n.isStartNode === true) ?? null
}

/** Moves nodes to given top-left corners; unknown ids are passed over. */
export function placeNodes(chapter: ChapterDocument, places: ReadonlyMap<string, { x: number; y: number }>): void {
  for (const n of chapter.nodes) {
    const p = places.get(n.id)
    if (p) {
      n.x = p.x
      n.y = p.y
    }
  }
}
