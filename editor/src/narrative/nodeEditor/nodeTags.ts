// Node tags: short labels the author attaches to a node, kept in the node's optional `tags` list.

import type { ChapterNode } from '../chapterDocument'

export const TAG_MAX_LENGTH = 30

/** A typed tag as it is stored: trimmed, lower case, whitespace runs as "_". */
export function normaliseTag(raw: string): string {
  return String(raw).trim().toLowerCase().replace(/\s+/g, '_')
}

/** Adds a tag unless it is empty or already there; creates the list on the first tag. */
export function addTag(node: ChapterNode, raw: string): boolean {
  const tag = normaliseTag(raw)
  if (!tag) return false
  const tags = Array.isArray(node.tags) ? node.tags : null
  if (tags?.includes(tag)) return false
  if (tags) tags.push(tag)
  else node.tags = [tag]
  return true
}

export function removeTag(node: ChapterNode, tag: string): boolean {
  if (!Array.isArray(node.tags)) return false
  const at = node.tags.indexOf(tag)
  if (at < 0) return false
  node.tags.splice(at, 1)
  return true
}
