// Twine stories, published as HTML or written as Twee source, read into one chapter. Passage links
// "[[…]]" become the markup's own <link id>text</link> spans, so that they play in the game and the
// editor's link graph finds them again after an edit.

import type { ChapterDocument, ChapterNode } from '../chapterDocument'
import { gridPosition, importedChapter, importedNode, markStart, uniqueSlugs } from './importedChapter'

/** A tw-passagedata element as the HTML reader found it (attribute texts as written, text decoded). */
export interface PublishedPassage {
  pid: string | null
  name: string
  tags: string | null
  position: string | null
  text: string
}

/** What an HTML reader takes out of a published story; `story` is null without a tw-storydata element. */
export interface PublishedStory {
  story: { name: string | null; startnode: string | null } | null
  passages: PublishedPassage[]
}

/** Reads the story elements of a published story's HTML (the browser's DOM parser, or an HTML parser in Node). */
export type TwineHtmlReader = (html: string) => PublishedStory

const DEFAULT_STORY_NAME = 'Imported Story'
const SPECIAL_PASSAGES = new Set([
  'StoryTitle',
  'StoryData',
  'StoryAuthor',
  'StoryMemo',
  'StoryCSS',
  'UserStylesheet',
  'StoryScript',
  'UserScript',
])

/** True when the text is a published story rather than Twee source. */
export function isPublishedTwine(text: string): boolean {
  return text.trimStart().startsWith('<') || text.includes('<tw-storydata')
}

const LINK = /\[\[([^\]]*)\]\]/g

interface TwineLink {
  target: string
  text: string
}

/** The target and the shown text of the inside of one "[[…]]". */
export function twineLink(inner: string): TwineLink {
  const arrow = inner.lastIndexOf('->')
  if (arrow >= 0) return { target: inner.slice(arrow + 2).trim(), text: inner.slice(0, arrow).trim() }
  const back = inner.indexOf('<-')
  if (back >= 0) return { target: inner.slice(0, back).trim(), text: inner.slice(back + 2).trim() }
  const bar = inner.lastIndexOf('|')
  if (bar >= 0) return { target: inner.slice(bar + 1).trim(), text: inner.slice(0, bar).trim() }
  return { target: inner.trim(), text: inner.trim() }
}

/** The de-duplicated link targets of a passage, in order. */
export function twineLinkTargets(text: string): string[] {
  const targets: string[] = []
  for (const match of text.matchAll(LINK)) {
    const { target } = twineLink(match[1])
    if (target !== '' && !targets.includes(target)) targets.push(target)
  }
  return targets
}

/**
 * The passage text with each "[[…]]" turned into a link span: the shown text (the target when the
 * link shows nothing) between <link id> and </link>. Words and order stay; line breaks inside a link
 * become spaces, because a span broken by a line is not a link. A target the markup cannot carry
 * (holding "<", ">", braces or a line break) is left in its "[[…]]" form.
 */
export function convertTwineLinks(text: string, idOf: (target: string) => string | undefined): string {
  return text.replace(LINK, (whole, inner: string) => {
    const { target, text: shown } = twineLink(inner)
    if (target === '') return whole
    const id = idOf(target) ?? target
    if (/[<>{}\r\n]/.test(id)) return whole
    const label = (shown || target).replace(/\s*[\r\n]+\s*/g, ' ')
    return `<link ${id}>${label}</link>`
  })
}

interface Passage {
  name: string
  tags: string[]
  text: string
  position: { x: number; y: number } | null
  startMark?: boolean
}

function buildNodes(passages: Passage[]): ChapterNode[] {
  const { ids, byName } = uniqueSlugs(passages.map((p) => p.name))
  return passages.map((passage, index) => {
    const targets = twineLinkTargets(passage.text)
    const connections = [...new Set(targets.filter((t) => byName.has(t)).map((t) => byName.get(t)!))]
    const brokenLinks = targets.filter((t) => !byName.has(t))
    const { x, y } = passage.position ?? gridPosition(index)
    const content = convertTwineLinks(passage.text, (t) => byName.get(t))
    return importedNode(ids[index], x, y, content, connections, brokenLinks, passage.tags)
  })
}

const splitTags = (text: string | null | undefined) => (text ?? '').split(/\s+/).filter(Boolean)

function parsePosition(text: string | null | undefined): { x: number; y: number } | null {
  if (typeof text !== 'string') return null
  const parts = text.split(',')
  if (parts.length !== 2 || parts.some((p) => p.trim() === '')) return null
  const [x, y] = parts.map(Number)
  return Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null
}

/** A published story's passages as one chapter named after the story. */
export function importTwineHtml(html: string, read: TwineHtmlReader): ChapterDocument {
  const { story, passages } = read(html)
  const name = story?.name || DEFAULT_STORY_NAME
  const start = story?.startnode || '1'
  const list: Passage[] = passages.map((p) => ({
    name: p.name,
    tags: splitTags(p.tags),
    text: p.text.trim(),
    position: parsePosition(p.position ?? '100,100') ?? { x: 100, y: 100 },
    startMark: p.pid === start,
  }))
  const nodes = buildNodes(list)
  markStart(nodes, (_node, i) => list[i].startMark === true)
  return importedChapter(name, nodes)
}

const HEADER = /^::\s*(.*?)(?:\s*\[([^\]]*)\])?(?:\s*(\{.*\}))?\s*$/

/** Twee source: one passage per "::" header, the special passages giving the title and nothing else. */
export function importTwee(text: string): ChapterDocument {
  const found: { name: string; tags: string[]; meta: string | undefined; lines: string[] }[] = []
  for (const line of text.split(/\r?\n/)) {
    const header = line.startsWith('::') ? HEADER.exec(line) : null
    if (header) found.push({ name: header[1].trim(), tags: splitTags(header[2]), meta: header[3], lines: [] })
    else found.at(-1)?.lines.push(line)
  }
  let title = DEFAULT_STORY_NAME
  const passages: Passage[] = []
  for (const p of found) {
    const body = p.lines.join('\n').trim()
    if (p.name === 'StoryTitle') {
      title = body || DEFAULT_STORY_NAME
      continue
    }
    if (SPECIAL_PASSAGES.has(p.name)) continue
    passages.push({ name: p.name, tags: p.tags, text: body, position: metadataPosition(p.meta), startMark: p.name === 'Start' })
  }
  const nodes = buildNodes(passages)
  markStart(nodes, (_node, i) => passages[i].startMark === true)
  return importedChapter(title, nodes)
}

function metadataPosition(meta: string | undefined): { x: number; y: number } | null {
  if (!meta) return null
  try {
    const parsed: unknown = JSON.parse(meta)
    const position = parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>).position : undefined
    return parsePosition(typeof position === 'string' ? position : null)
  } catch {
    return null
  }
}

/** Either form, told apart by the text. */
export function importTwine(text: string, read: TwineHtmlReader): ChapterDocument {
  return isPublishedTwine(text) ? importTwineHtml(text, read) : importTwee(text)
}
