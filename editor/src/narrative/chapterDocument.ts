import { addedChapterText, newChapterText } from '@/project/newFiles'

export interface ChapterNode {
  id: string
  x: number
  y: number
  isStartNode?: boolean
  content: string
  brokenLinks?: string[]
  connections?: string[]
  tags?: string[]
  [key: string]: unknown
}

export interface ChapterDocument {
  name?: string
  description?: string
  nodes: ChapterNode[]
  id: string
  tags?: string[]
  [key: string]: unknown
}

/** Why a chapter could not be opened: no file, text that is not JSON, JSON that is not a chapter. */
export type ChapterFailure = 'missing' | 'unreadable' | 'notChapter'

export type ChapterParse = { ok: true; chapter: ChapterDocument } | { ok: false; error: string; reason: ChapterFailure }

/** A random version-4 UUID, also where `crypto.randomUUID` is missing (pages outside a secure context). */
export function randomUuid(): string {
  const c = globalThis.crypto
  if (c && typeof c.randomUUID === 'function') return c.randomUUID()
  const bytes = new Uint8Array(16)
  if (c && typeof c.getRandomValues === 'function') c.getRandomValues(bytes)
  else for (let k = 0; k < 16; k++) bytes[k] = Math.floor(Math.random() * 256)
  bytes[6] = (bytes[6] & 0x0f) | 0x40
  bytes[8] = (bytes[8] & 0x3f) | 0x80
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('')
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)

/**
 * Reads a chapter file's text. Only what would break the editor is mended: a missing node list, nodes
 * that are not objects, ids that are not text. Everything else, key order included, stays as stored;
 * the link caches are left as they are until an edit recomputes them.
 */
export function parseChapter(text: string | null | undefined): ChapterParse {
  if (text === null || text === undefined) return { ok: false, error: 'Chapter not found', reason: 'missing' }
  let data: unknown
  try {
    data = JSON.parse(text)
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : String(err), reason: 'unreadable' }
  }
  return normaliseChapter(data)
}

export function normaliseChapter(data: unknown): ChapterParse {
  if (!isRecord(data)) return { ok: false, error: 'Not a chapter: the file does not hold a JSON object', reason: 'notChapter' }
  // An object without a node list is some other file; opening it as an empty chapter would let a save
  // replace it.
  if (!Array.isArray(data.nodes)) return { ok: false, error: 'Not a chapter: the file has no node list', reason: 'notChapter' }
  const chapter = data as unknown as ChapterDocument
  chapter.nodes = chapter.nodes.filter(isRecord) as ChapterNode[]
  for (const node of chapter.nodes) {
    if (typeof node.id !== 'string') node.id = node.id === undefined || node.id === null ? '' : String(node.id)
  }
  if (typeof chapter.id !== 'string') chapter.id = chapter.id === undefined || chapter.id === null ? '' : String(chapter.id)
  return { ok: true, chapter }
}

/** The file text: two-space JSON in the key order the document has. */
export function serialiseChapter(chapter: ChapterDocument): string {
  return JSON.stringify(chapter, null, 2)
}

/** A node as the canvas creates it: keys in the order id, x, y, brokenLinks, content, connections. */
export function newNode(id: string, x: number, y: number, content = ''): ChapterNode {
  return { id, x, y, brokenLinks: [], content, connections: [] }
}

// New chapters are made by the project store's file texts, so that a chapter created from the file
// manager and one built here are the same document.

/** A chapter made from the chapter template for a new file: named after it, with a fresh id. */
export function chapterFromTemplate(fileName: string): ChapterDocument {
  const parsed = parseChapter(newChapterText(fileName))
  if (!parsed.ok) throw new Error(`The chapter template is not a chapter: ${parsed.error}`)
  return parsed.chapter
}

/** The chapter that "add chapter" writes: id and name both the chapter's name, one empty start node. */
export function namedChapter(name: string): ChapterDocument {
  const parsed = parseChapter(addedChapterText(name))
  if (!parsed.ok) throw new Error(parsed.error)
  return parsed.chapter
}
