// A Ren'Py script read into one chapter: each label a node, dialogue as lines followed by a click,
// menus as link options, jumps and calls as links, music and sound as the markup's audio actions.
// What has no counterpart in the markup is kept as a comment (staging) or dropped (everything else).

import type { ChapterDocument, ChapterNode } from '../chapterDocument'
import { gridPosition, importedChapter, importedNode, markStart, uniqueSlugs } from './importedChapter'

export interface ImportedCharacter {
  key: string
  name: string
}

export interface RenpyImport {
  chapter: ChapterDocument
  characters: ImportedCharacter[]
}

const QUOTED = String.raw`(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)')`
const CHARACTER = new RegExp(String.raw`^(?:define\s+|\$\s*)([A-Za-z_]\w*)\s*=\s*Character\(\s*${QUOTED}`)
const LABEL = /^\s*label\s+([\w.]+)\s*:/

const unescape = (s: string) => s.replace(/\\(["'\\])/g, '$1')
const quotedText = (m: RegExpExecArray, at: number) => unescape(m[at] ?? m[at + 1] ?? '')

/** The chapter name a script file gives: its name without ".rpy", "_" and "-" as spaces. */
export function renpyChapterName(fileName: string): string {
  return fileName.replace(/\.rpy$/i, '').replace(/[_-]/g, ' ')
}

function declaredCharacters(lines: string[]): ImportedCharacter[] {
  const found: ImportedCharacter[] = []
  for (const line of lines) {
    const m = CHARACTER.exec(line.trim())
    if (m && !found.some((c) => c.key === m[1])) found.push({ key: m[1], name: quotedText(m, 2) })
  }
  return found
}

const oddQuotes = (line: string) => (line.match(/"/g)?.length ?? 0) % 2 === 1

/** Lines of a body with each string that runs over several lines joined into its first line. */
function joinLines(lines: string[]): string[] {
  const out: string[] = []
  let open: string | null = null
  for (const line of lines) {
    if (open !== null) {
      open += ` ${line.trim()}`
      if (oddQuotes(line)) {
        out.push(open)
        open = null
      }
    } else if (oddQuotes(line)) open = line
    else out.push(line)
  }
  if (open !== null) out.push(open)
  return out
}

const indentOf = (line: string) => line.length - line.trimStart().length
const withoutExtension = (file: string) => file.replace(/\.[^./\\]*$/, '')

/**
 * A choice text as an action argument. Quoted when it holds what would split the argument list (a
 * comma), read as a keyword (a leading "name=") or lose its edge spaces; the quote is one the text
 * lacks. The argument list ends at the parenthesis that balances its opening one, quotes or not, so
 * a parenthesis without its partner is written as its full-width twin; and "]" ends any action, so
 * it is written as ")".
 */
export function optionText(text: string): string {
  const chars = [...text.replace(/\]/g, ')')]
  const open: number[] = []
  chars.forEach((c, k) => {
    if (c === '(') open.push(k)
    else if (c === ')' && open.pop() === undefined) chars[k] = '）'
  })
  for (const k of open) chars[k] = '（'
  const safe = chars.join('')
  if (!/[,()]|^\s|\s$|^["'`]|^\w+\s*=/.test(safe)) return safe
  if (!safe.includes('"')) return `"${safe}"`
  if (!safe.includes("'")) return `'${safe}'`
  return `"${safe.replace(/"/g, '”')}"`
}

interface Context {
  ids: Map<string, string>
  characters: ImportedCharacter[]
  connections: string[]
  brokenLinks: string[]
}

function linkTo(label: string, ctx: Context): string {
  const id = ctx.ids.get(label)
  if (id !== undefined) {
    if (!ctx.connections.includes(id)) ctx.connections.push(id)
    return id
  }
  if (!ctx.brokenLinks.includes(label)) ctx.brokenLinks.push(label)
  return label
}

const JUMP = /^(?:jump|call)\s+([\w.]+)/
const CHOICE = new RegExp(String.raw`^${QUOTED}(?:\s+if\s+.*)?\s*:$`)
const SAY_NAMED = new RegExp(String.raw`^${QUOTED}\s+${QUOTED}$`)
const SAY_WORD = new RegExp(String.raw`^([A-Za-z_]\w*)\s+${QUOTED}$`)
const SAY = new RegExp(String.raw`^${QUOTED}$`)
const STAGING = /^(?:scene|show|hide|play|stop|queue|with|pause|window)\b/
const SKIPPED = /^(?:return|pass|python|init|default)\b/

function choiceTarget(lines: string[], at: number): string | null {
  const depth = indentOf(lines[at])
  for (let k = at + 1; k < lines.length; k++) {
    if (lines[k].trim() === '') continue
    if (indentOf(lines[k]) <= depth) return null
    const jump = JUMP.exec(lines[k].trim())
    if (jump) return jump[1]
  }
  return null
}

function convertLine(line: string, ctx: Context): string[] {
  let m: RegExpExecArray | null
  if ((m = /^\$\s*renpy\.music_start\(\s*["']([^"']*)["']/.exec(line))) return [`[Music(${withoutExtension(m[1])})]`]
  if ((m = /^\$\s*renpy\.play\(\s*["']([^"']*)["']/.exec(line))) return [`[SFX(${withoutExtension(m[1])})]`]
  if (/^\$\s*renpy\.music_stop\(/.test(line)) return ['[StopMusic()]']
  if ((m = /^\$\s*renpy\.pause\(\s*([\d.]*)\s*\)/.exec(line))) return [`[Pause(${m[1] || 1})]`]
  if ((m = /^\$\s*([A-Za-z_]\w*)\s*=\s*([^(]*)$/.exec(line))) {
    const value = m[2]
      .trim()
      .replace(/\bTrue\b/g, 'true')
      .replace(/\bFalse\b/g, 'false')
      .replace(/\bNone\b/g, 'null')
      .replace(/\[\s+\]/g, '[]')
    return [`{set($${m[1]}, ${value})}`]
  }
  if (line.startsWith('$') || SKIPPED.test(line)) return []
  if ((m = JUMP.exec(line))) {
    const id = linkTo(m[1], ctx)
    return [`<link ${id}>${m[1]}</link>`]
  }
  if ((m = /^(?:play|queue)\s+(music|sound|ambient)\s+["']([^"']*)["']/.exec(line))) {
    const action = m[1] === 'music' ? 'Music' : m[1] === 'sound' ? 'SFX' : 'Ambient'
    return [`[${action}(${withoutExtension(m[2])})]`]
  }
  if (/^stop\s+music\b/.test(line)) return ['[StopMusic()]']
  if (/^stop\s+ambient\b/.test(line)) return ['[StopAmbient()]']
  if ((m = /^show\s+(\w+)(?:\s+(\w+))?/.exec(line))) {
    const character = ctx.characters.find((c) => c.key === m![1])
    const attribute = m[2] && m[2] !== 'at' && m[2] !== 'with' ? m[2] : null
    if (character) return [attribute ? `[SetCharacter(${character.key}, ${attribute})]` : `[SetCharacter(${character.key})]`]
  }
  if ((m = /^pause(?:\s+([\d.]+))?\s*$/.exec(line))) return [`[Pause(${m[1] || 1})]`]
  if (STAGING.test(line)) return [`/* ${line.replace(/\*\//g, '* /')} */`]
  if ((m = SAY_NAMED.exec(line))) return [`${quotedText(m, 1)}: ${quotedText(m, 3)}`, '[ClickClear()]']
  if ((m = SAY_WORD.exec(line))) {
    const speaker = ctx.characters.find((c) => c.key === m![1])?.name ?? m[1]
    return [`${speaker}: ${quotedText(m, 2)}`, '[ClickClear()]']
  }
  if ((m = SAY.exec(line))) return [quotedText(m, 1), '[ClickClear()]']
  return []
}

function convertBody(body: string[], ctx: Context): string {
  const lines = joinLines(body)
  const out: string[] = []
  let menuIndent: number | null = null
  lines.forEach((raw, at) => {
    const line = raw.trim()
    if (line === '') return
    const indent = indentOf(raw)
    if (menuIndent !== null && indent <= menuIndent) menuIndent = null
    if (menuIndent !== null) {
      const choice = CHOICE.exec(line)
      if (!choice) return
      const text = optionText(quotedText(choice, 1))
      const label = choiceTarget(lines, at)
      out.push(label === null ? `[LinkOption(, ${text})]` : `[LinkOption(${linkTo(label, ctx)}, ${text})]`)
      return
    }
    if (/^menu(?:\s+\w+)?\s*:$/.test(line)) {
      menuIndent = indent
      return
    }
    out.push(...convertLine(line, ctx))
  })
  return out.join('\n').trim()
}

/** The script as one chapter named after the file, and the characters it declares. */
export function importRenpy(text: string, fileName: string): RenpyImport {
  const lines = text.split(/\r?\n/)
  const characters = declaredCharacters(lines)
  const passages: { label: string; body: string[] }[] = []
  for (const line of lines) {
    const label = LABEL.exec(line)
    if (label) passages.push({ label: label[1], body: [] })
    else passages.at(-1)?.body.push(line)
  }
  if (passages.length === 0) passages.push({ label: 'start', body: lines })
  const { ids, byName } = uniqueSlugs(passages.map((p) => p.label))
  const nodes: ChapterNode[] = passages.map((passage, index) => {
    const ctx: Context = { ids: byName, characters, connections: [], brokenLinks: [] }
    const content = convertBody(passage.body, ctx)
    const { x, y } = gridPosition(index)
    return importedNode(ids[index], x, y, content, ctx.connections, ctx.brokenLinks, [])
  })
  markStart(nodes, (_node, i) => passages[i].label === 'start')
  return { chapter: importedChapter(renpyChapterName(fileName), nodes), characters }
}
