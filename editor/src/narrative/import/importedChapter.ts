// What the story importers produce: chapter documents in the file's own key order, built from
// passages of another tool. Shared by the Twine and Ren'Py readers.

import type { ChapterDocument, ChapterNode } from '../chapterDocument'

/** The largest story file read; a published story of thousands of passages stays far below it. */
export const MAX_STORY_FILE_BYTES = 32 * 1024 * 1024

/** Chapter and node ids from outside names: lower case, whitespace runs as "_", nothing but a–z, 0–9, "_" and "-". */
export function importSlug(name: string): string {
  const slug = String(name)
    .trim()
    .toLowerCase()
    .replace(/\s+/g, '_')
    .replace(/[^a-z0-9_-]/g, '')
  return slug || 'node'
}

/**
 * One node id per passage, in order. Two names may slug alike ("Hall" and "hall!"); the later passage
 * gets "_2", "_3", … so that neither disappears into the other. `byName` maps each name to the id of
 * the first passage that carries it, which is where links to that name lead.
 */
export function uniqueSlugs(names: readonly string[]): { ids: string[]; byName: Map<string, string> } {
  const ids: string[] = []
  const byName = new Map<string, string>()
  const taken = new Set<string>()
  for (const name of names) {
    const base = importSlug(name)
    let id = base
    for (let n = 2; taken.has(id); n++) id = `${base}_${n}`
    taken.add(id)
    ids.push(id)
    if (!byName.has(name)) byName.set(name, id)
  }
  return { ids, byName }
}

/** The grid an importer lays nodes out on when the source gives no positions. */
export function gridPosition(index: number): { x: number; y: number } {
  return { x: 80 + (index % 5) * 220, y: 80 + Math.floor(index / 5) * 160 }
}

export function importedNode(
  id: string,
  x: number,
  y: number,
  content: string,
  connections: string[],
  brokenLinks: string[],
  tags: string[],
): ChapterNode {
  return { id, x, y, content, connections, brokenLinks, tags }
}

/** Marks the start node: the one `isStart` picks, or else the first. */
export function markStart(nodes: ChapterNode[], isStart: (node: ChapterNode, index: number) => boolean): void {
  let start = nodes.findIndex(isStart)
  if (start < 0) start = 0
  if (nodes[start]) nodes[start].isStartNode = true
}

export function importedChapter(name: string, nodes: ChapterNode[]): ChapterDocument {
  return { id: importSlug(name), name, nodes, tags: [] }
}
