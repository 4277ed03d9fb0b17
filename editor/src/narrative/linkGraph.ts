import { doravizo, type Token } from './doravizo'
import type { ChapterDocument, ChapterNode } from './chapterDocument'
import { displayName, generatedLinkText, normaliseRenamedId, uniqueNodeId } from './nodeIds'

// The markup is the truth about links; a node's `connections` and `brokenLinks` are only a cache of
// what its content says. Content is read with the game's own tokenizer, so the editor sees a link
// exactly where the game will make one: nothing inside comments, nothing inside a block the game
// drops. Three forms count: a <link id>…</link> span that closes before any line break of its
// visible text, a [LinkOption(id, text)] and an [AutoLink(id)]. Links inside if/for bodies count,
// whatever the condition.

interface Found {
  tags: string[]
  options: string[]
  autoLinks: string[]
}

interface OpenSpan {
  target: string | null
  lineBroken: boolean
}

/** Every form of link spells "link" somewhere (<link …>, LinkOption, AutoLink): text without it has none. */
const MAY_LINK = /link/i

function scan(tokens: Token[], found: Found, depth: number): void {
  const open: OpenSpan[] = []
  for (const token of tokens) {
    switch (token.type) {
      case 'tag': {
        const { tag, isClosing, payload } = token.value
        if (!isClosing) {
          const target = tag === 'link' ? payload.join(' ').trim() : ''
          open.push({ target: target && !/[{}]/.test(target) ? target : null, lineBroken: false })
          break
        }
        const span = open.pop()
        if (span && span.target !== null && !span.lineBroken) found.tags.push(span.target)
        break
      }
      case 'space':
        if (token.value.includes('\n')) for (const span of open) span.lineBroken = true
        break
      case 'action': {
        // only LinkOption and AutoLink make links; most actions need no parsing to tell
        if (!MAY_LINK.test(token.value)) break
        const action = doravizo.ParseAction(token.value)
        const target = (action.args[0] ?? '').trim()
        if (!target) break
        const argumentCount = action.args.length + Object.keys(action.kwargs).length
        if (action.name === 'LinkOption' && argumentCount >= 2) found.options.push(target)
        else if (action.name === 'AutoLink') found.autoLinks.push(target)
        break
      }
      case 'logic': {
        // Bodies are read as written, without evaluating conditions; a cap guards against nesting
        // deeper than any passage would have.
        if (depth > 32) break
        const node = token.value
        const bodies = node.kind === 'if' ? [node.body, node.elseBody] : node.kind === 'for' ? [node.body] : []
        for (const body of bodies) if (body && MAY_LINK.test(body)) scan(doravizo.Tokenise(body), found, depth + 1)
        break
      }
      default:
        break
    }
  }
}

/** Every link target in a passage: link tags first, then options, then auto links, each in text order. */
export function linkTargets(content: string | undefined | null): string[] {
  return linkTargetsOfTokens(doravizo.Tokenise(content ?? ''))
}

/** The same, from a passage already tokenised (the diagnostics tokenise each node once for all their rules). */
export function linkTargetsOfTokens(tokens: Token[]): string[] {
  const found: Found = { tags: [], options: [], autoLinks: [] }
  scan(tokens, found, 0)
  return [...found.tags, ...found.options, ...found.autoLinks]
}

export function findNode(chapter: ChapterDocument | null | undefined, id: string): ChapterNode | undefined {
  return chapter?.nodes.find((n) => n.id === id)
}

function nodeIds(chapter: ChapterDocument): Set<string> {
  return new Set(chapter.nodes.map((n) => n.id))
}

function recompute(node: ChapterNode, ids: Set<string>): string[] {
  const targets = linkTargets(typeof node.content === 'string' ? node.content : String(node.content ?? ''))
  node.connections = targets.filter((t) => ids.has(t))
  node.brokenLinks = targets.filter((t) => !ids.has(t))
  return targets
}

/** Recomputes one node's link caches; returns every target found. Unknown or empty ids change nothing. */
export function updateConnectedNodes(chapter: ChapterDocument | null | undefined, id: string): string[] {
  if (!chapter || !id) return []
  const node = findNode(chapter, id)
  if (!node) return []
  return recompute(node, nodeIds(chapter))
}

export function updateAllConnections(chapter: ChapterDocument | null | undefined): void {
  if (!chapter) return
  const ids = nodeIds(chapter)
  for (const node of chapter.nodes) recompute(node, ids)
}

export function generateUniqueNodeId(chapter: ChapterDocument | null | undefined, proposal: string): string {
  return uniqueNodeId(proposal, chapter ? nodeIds(chapter) : new Set())
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

/** Rewrites, in one passage, the three link forms that name `oldId` so that they name `newId`. */
export function rewriteLinks(content: string, oldId: string, newId: string): string {
  const old = escapeRegExp(oldId)
  const generated: [string, string][] = [
    [displayName(oldId), displayName(newId)],
    [generatedLinkText(oldId), generatedLinkText(newId)],
  ]
  return content
    .replace(new RegExp(`<link ${old}>([^\\n]*?)</link>`, 'g'), (_m, text: string) => {
      const pair = generated.find(([before]) => before === text)
      return `<link ${newId}>${pair ? pair[1] : text}</link>`
    })
    .split(`<link ${oldId}>`)
    .join(`<link ${newId}>`)
    .replace(new RegExp(`\\[LinkOption\\(${old},\\s*([^\\]]*?)\\)\\]`, 'g'), (_m, text: string) => `[LinkOption(${newId},${text})]`)
    .split(`[AutoLink(${oldId})]`)
    .join(`[AutoLink(${newId})]`)
}

/**
 * Renames a node and rewrites the links that point at it in every node whose cached connections hold
 * the old id. Returns the id given, or null when no node had the old id.
 */
export function changeNodeId(chapter: ChapterDocument | null | undefined, oldId: string, requested: string): string | null {
  if (!chapter) return null
  const node = findNode(chapter, oldId)
  if (!node) return null
  const normalised = normaliseRenamedId(requested)
  const newId = normalised === oldId ? normalised : uniqueNodeId(normalised, nodeIds(chapter))
  node.id = newId
  if (newId !== oldId) {
    for (const other of chapter.nodes) {
      if (Array.isArray(other.connections) && other.connections.includes(oldId) && typeof other.content === 'string') {
        other.content = rewriteLinks(other.content, oldId, newId)
      }
    }
  }
  updateAllConnections(chapter)
  return newId
}

export type LinkForm = 'link' | 'option' | 'autolink' | string

/** The markup of a new link to `target` in the given form (anything unknown is a link tag). */
export function linkMarkup(target: string, form: LinkForm): string {
  const text = displayName(target)
  if (form === 'option') return `[LinkOption(${target}, ${text})]`
  if (form === 'autolink') return `[AutoLink(${target})]`
  return `<link ${target}>${text}</link>`
}

/**
 * Appends a link to `target` at the end of a node's content, unless the node is missing or already
 * holds a link tag to it. Returns whether anything was appended.
 */
export function appendLink(chapter: ChapterDocument | null | undefined, nodeId: string, target: string, form: LinkForm): boolean {
  const node = findNode(chapter, nodeId)
  if (!chapter || !node || !target) return false
  const content = typeof node.content === 'string' ? node.content : ''
  if (new RegExp(`<link\\s+${escapeRegExp(target)}>[^\\n]*?</link>`).test(content)) return false
  node.content = `${content}\n${linkMarkup(target, form)}`
  updateAllConnections(chapter)
  return true
}

export const MISSING_NODE = 'missing node'

export function getNodeContent(chapter: ChapterDocument | null | undefined, id: string): string {
  const node = findNode(chapter, id)
  if (!node) return MISSING_NODE
  return typeof node.content === 'string' ? node.content : ''
}
