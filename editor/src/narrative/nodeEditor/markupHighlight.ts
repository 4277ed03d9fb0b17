// Colouring of a passage's markup. The text is read with the game's own tokenizer, so a tag, an
// action or a block is coloured exactly where the game will treat it as one: a "<" with a ">" later
// in the passage really opens a tag, a backtick escape only shows where it removes a line break, and
// a block the game drops keeps only its braces coloured. Within a construct the parts get their own
// classes (brackets, names, arguments, variables).

import { doravizo, type LogicNode, type Token } from '../doravizo'

export type MarkupClass = 'tag' | 'tagArg' | 'actionBracket' | 'actionName' | 'actionArg' | 'comment' | 'variable' | 'logic' | 'escape'

export interface Span {
  from: number
  to: number
  cls: MarkupClass
}

const VARIABLE = /\$\w+/g
const ELSE_LINE = /^[ \t]*else[ \t]*$/gm
/** Nesting deeper than any passage would use is coloured no further. */
const MAX_DEPTH = 16

/** The index of the "}" that balances the "{" at `open`, or -1 (braces only are counted, as the game does). */
function matchBrace(text: string, open: number): number {
  let depth = 0
  for (let k = open; k < text.length; k++) {
    const c = text.charCodeAt(k)
    if (c === 123) depth++
    else if (c === 125 && --depth === 0) return k
  }
  return -1
}

class Collector {
  spans: Span[] = []

  add(from: number, to: number, cls: MarkupClass) {
    if (to > from) this.spans.push({ from, to, cls })
  }

  /** Marks [from, to) with `cls`, except the variables inside it, which get their own class. */
  withVariables(text: string, base: number, from: number, to: number, cls: MarkupClass | null) {
    let at = from
    VARIABLE.lastIndex = 0
    const part = text.slice(from, to)
    for (let m = VARIABLE.exec(part); m; m = VARIABLE.exec(part)) {
      const start = from + m.index
      if (cls) this.add(base + at, base + start, cls)
      this.add(base + start, base + start + m[0].length, 'variable')
      at = start + m[0].length
    }
    if (cls) this.add(base + at, base + to, cls)
  }
}

function colourTag(out: Collector, base: number, start: number, end: number, token: Extract<Token, { type: 'tag' }>) {
  const nameEnd = start + 1 + (token.value.isClosing ? 1 : 0) + token.value.tag.length
  out.add(base + start, base + nameEnd, 'tag')
  out.add(base + nameEnd, base + end - 1, 'tagArg')
  out.add(base + end - 1, base + end, 'tag')
}

function colourAction(out: Collector, text: string, base: number, start: number, raw: string) {
  const close = start + raw.length - 1
  out.add(base + start, base + start + 1, 'actionBracket')
  const open = raw.indexOf('(')
  if (open < 0) {
    out.withVariables(text, base, start + 1, close, 'actionName')
  } else {
    out.add(base + start + 1, base + start + open, 'actionName')
    out.withVariables(text, base, start + open, close, 'actionArg')
  }
  out.add(base + close, base + close + 1, 'actionBracket')
}

function colourLogic(out: Collector, text: string, base: number, start: number, end: number, node: LogicNode, depth: number) {
  const firstClose = matchBrace(text, start)
  const blockEnd = firstClose < 0 ? end : firstClose + 1
  if (node.kind !== 'if' && node.kind !== 'for') {
    const shorthand = node.kind === 'print' && /^\{\s*\$\w+\s*\}$/.test(text.slice(start, blockEnd))
    if (shorthand) {
      out.add(base + start, base + start + 1, 'logic')
      out.withVariables(text, base, start + 1, blockEnd - 1, null)
      out.add(base + blockEnd - 1, base + blockEnd, 'logic')
    } else out.withVariables(text, base, start, blockEnd, 'logic')
    return
  }
  // The opening line (keyword and condition or loop head), then the body as markup of its own.
  const lineEnd = text.indexOf('\n', start)
  const headEnd = lineEnd < 0 || lineEnd > blockEnd ? blockEnd : lineEnd
  out.withVariables(text, base, start, headEnd, 'logic')
  const bodyEnd = firstClose < 0 ? end : firstClose
  colourBody(out, text, base, headEnd, bodyEnd, depth)
  if (node.kind === 'if') colourElseLines(out, text, base, headEnd, bodyEnd)
  if (firstClose < 0) return
  out.add(base + firstClose, base + firstClose + 1, 'logic')
  // A braced else: "} else {" … "}".
  const rest = text.slice(firstClose + 1, end)
  const elseOpener = /^\s*else\s*\{/.exec(rest)
  if (!elseOpener) return
  const elseOpen = firstClose + elseOpener[0].length
  out.add(base + firstClose + 1 + elseOpener[0].search(/\S/), base + elseOpen + 1, 'logic')
  const elseClose = matchBrace(text, elseOpen)
  colourBody(out, text, base, elseOpen + 1, elseClose < 0 ? end : elseClose, depth)
  if (elseClose >= 0) out.add(base + elseClose, base + elseClose + 1, 'logic')
}

function colourElseLines(out: Collector, text: string, base: number, from: number, to: number) {
  const body = text.slice(from, to)
  ELSE_LINE.lastIndex = 0
  for (let m = ELSE_LINE.exec(body); m; m = ELSE_LINE.exec(body)) {
    const at = from + m.index + m[0].indexOf('else')
    out.add(base + at, base + at + 4, 'logic')
  }
}

function colourBody(out: Collector, text: string, base: number, from: number, to: number, depth: number) {
  if (to <= from || depth >= MAX_DEPTH) return
  colourMarkup(out, text.slice(from, to), base + from, depth + 1)
}

/** Text the tokenizer passed over: line-continuation backticks, swallowed newlines, dropped blocks. */
function colourGap(out: Collector, text: string, base: number, from: number, to: number) {
  for (let k = from; k < to; k++) {
    const c = text[k]
    if (c === '`' && text[k + 1] === '\n') {
      out.add(base + k, base + k + 1, 'escape')
      k++
    } else if (c === '{' || c === '}') out.add(base + k, base + k + 1, 'logic')
  }
  out.withVariables(text, base, from, to, null)
}

function colourMarkup(out: Collector, text: string, base: number, depth: number, read?: Tokenised) {
  const { tokens, ranges } = read ?? tokenise(text)
  let cursor = 0
  tokens.forEach((token, k) => {
    const [start, end] = ranges[k]
    if (start > cursor) colourGap(out, text, base, cursor, start)
    cursor = end
    switch (token.type) {
      case 'comment': {
        out.add(base + start, base + (token.value.endsWith('\n') ? end - 1 : end), 'comment')
        break
      }
      case 'tag':
        colourTag(out, base, start, text.indexOf('>', start) + 1, token)
        break
      case 'action':
        colourAction(out, text, base, start, token.value)
        break
      case 'logic':
        colourLogic(out, text, base, start, end, token.value, depth)
        break
      case 'word':
        out.withVariables(text, base, start, end, null)
        for (let i = start; i < end; i++) if (text[i] === '}') out.add(base + i, base + i + 1, 'logic')
        break
      default:
        break
    }
  })
  if (cursor < text.length) colourGap(out, text, base, cursor, text.length)
}

/** The game tokenizer's reading of a passage: its tokens and where each lies in the text. */
export interface Tokenised {
  tokens: Token[]
  ranges: [number, number][]
}

export function tokenise(text: string): Tokenised {
  const ranges: [number, number][] = []
  return { tokens: doravizo.Tokenise(text, ranges), ranges }
}

/** The coloured spans of a passage, sorted by position, never overlapping. Pass the passage's
 *  tokens when they are already at hand, so that it is not read a second time. */
export function highlightMarkup(text: string, read?: Tokenised): Span[] {
  const out = new Collector()
  colourMarkup(out, text, 0, 0, read)
  return out.spans.sort((a, b) => a.from - b.from || a.to - b.to)
}
