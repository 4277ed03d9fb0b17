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
