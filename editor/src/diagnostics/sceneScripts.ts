// A scene script's checks: its syntax (the check the preview runs, with the place the editor's
// JavaScript grammar finds), and the names of the members it defines, which the scene's events call.
// the grammar alone: the editor's language wrapper would bring the whole editor view into `zarvok check`
import { parser as javascriptParser } from '@lezer/javascript'
import { engineSyntaxError, wrapSceneScript } from '@/build/preview/sceneScriptCheck'
import type { DiagnosticCode } from './codes'

/** Members every scene object has from the runtime's scene base. */
const SCENE_BASE_MEMBERS = ['startAttachedScenes', 'onUnmounted', 'getLocalVar', 'setLocalVar', 'vars', 'dom']

const OPENING = wrapSceneScript('').indexOf('\n') + 1

export type ScriptReport = (code: DiagnosticCode, from: number, to: number, args: Record<string, string | number>) => void

/** Where the grammar first fails, as a range of the script text. */
function errorRange(script: string): { from: number; to: number } {
  const tree = javascriptParser.parse(wrapSceneScript(script))
  let found: { from: number; to: number } | null = null
  tree.iterate({
    enter(node) {
      if (found) return false
      if (node.type.isError) found = { from: node.from, to: node.to }
      return found ? false : undefined
    },
  })
  if (!found) return { from: 0, to: Math.min(script.length, 1) }
  const hit = found as { from: number; to: number }
  const from = Math.max(0, Math.min(script.length, hit.from - OPENING))
  return { from, to: Math.max(from, Math.min(script.length, hit.to - OPENING)) }
}

/** The names of the members the script defines (with the scene base's), or null when it does not compile. */
export function checkSceneScript(script: string, report: ScriptReport): Set<string> | null {
  const members = new Set(SCENE_BASE_MEMBERS)
  if (script.trim() === '') return members
  const message = engineSyntaxError(script)
  if (message !== null) {
    const { from, to } = errorRange(script)
    report('ZV4001', from, to, { message })
    return null
  }
  for (const name of memberNames(script)) members.add(name)
  return members
}

/** The member names of a script that compiles, read quickly when it can be, by the grammar otherwise. */
export function memberNames(script: string): string[] {
  return scanMemberNames(script) ?? grammarMemberNames(script)
}

/** The names of the properties of the object literal the script is the body of, by the grammar. */
export function grammarMemberNames(script: string): string[] {
  const names: string[] = []
  const wrapped = wrapSceneScript(script)
  const tree = javascriptParser.parse(wrapped)
  const cursor = tree.cursor()
  // down to the object literal the script is the body of
  let object = false
  do {
    if (cursor.name === 'ObjectExpression') {
      object = true
      break
    }
  } while (cursor.next())
  if (!object || !cursor.firstChild()) return names
  do {
    if (cursor.name !== 'Property') continue
    const property = cursor.node
    // a quoted name opens its property; a string elsewhere in it (`1: 'one'`) is a value
    const first = property.firstChild
    const name = property.getChild('PropertyDefinition') ?? (first?.name === 'String' ? first : null)
    if (name) names.push(wrapped.slice(name.from, name.to).replace(/^['"]|['"]$/g, ''))
  } while (cursor.nextSibling())
  return names
}

// Parsing a whole script with the grammar costs a project of fifty scenes most of its check, only to
// learn the names at the top of the object. A script that compiles can be skimmed instead: skip
// strings, templates, comments and regular expressions, count brackets, and read the name that opens
// each top-level property. Whatever the skim is unsure of (an unbalanced count, a text it cannot
// end) sends the script to the grammar.
const IDENTIFIER = /[A-Za-z_$\u00a0-\uffff][\w$\u00a0-\uffff]*/y
const SPACE = /(?:\s+|\/\/[^\n]*|\/\*[\s\S]*?\*\/)*/y
const MODIFIERS = new Set(['async', 'get', 'set'])
// after these words a "/" starts a regular expression, not a division
const BEFORE_EXPRESSION = new Set(['return', 'typeof', 'instanceof', 'in', 'of', 'new', 'delete', 'void', 'throw', 'case', 'do', 'else', 'yield', 'await'])

export function scanMemberNames(script: string): string[] | null {
  const names: string[] = []
  const text = script
  let i = 0
  const skipSpace = () => {
    SPACE.lastIndex = i
    SPACE.exec(text)
    i = SPACE.lastIndex
  }
  const word = (): string | null => {
    IDENTIFIER.lastIndex = i
    const m = IDENTIFIER.exec(text)
    return m ? m[0] : null
  }
  /** Past a quoted string starting at i; false when it never ends. */
  const skipString = (): boolean => {
    const q = text[i]
    for (let k = i + 1; k < text.length; k++) {
      if (text[k] === '\\') k++
      else if (text[k] === q) {
        i = k + 1
        return true
      } else if (text[k] === '\n') return false
    }
    return false
  }
  const skipRegex = (): boolean => {
    let inClass = false
    for (let k = i + 1; k < text.length; k++) {
      const c = text[k]
      if (c === '\\') k++
      else if (c === '\n') return false
      else if (c === '[') inClass = true
      else if (c === ']') inClass = false
      else if (c === '/' && !inClass) {
        i = k + 1
        while (i < text.length && /[a-z]/i.test(text[i])) i++
        return true
      }
    }
    return false
  }
  // one property's head, at a top-level property's start
  const readName = (): boolean => {
    skipSpace()
    if (i >= text.length) return true
    let name = word()
    if (name !== null && MODIFIERS.has(name)) {
      const after = i + name.length
      SPACE.lastIndex = after
      SPACE.exec(text)
      const next = text[SPACE.lastIndex]
      if (next !== '(' && next !== ':' && next !== ',' && next !== '}' && next !== undefined) {
        i = SPACE.lastIndex
        name = word()
      }
    }
    if (text[i] === '*') {
      i++
      skipSpace()
      name = word()
    }
    if (name !== null) {
      names.push(name)
      i += name.length
    } else if (text[i] === '"' || text[i] === "'") {
      const start = i
      if (!skipString()) return false
      names.push(text.slice(start + 1, i - 1))
    }
    return true
  }
  // bracket stack: '(' '[' '{' and '`' for a template's ${ … }
  const stack: string[] = []
  let previous = '' // the last significant character or word, for telling a regex from a division
  if (!readName()) return null
  while (i < text.length) {
    const c = text[i]
    if (c === ' ' || c === '\t' || c === '\n' || c === '\r') {
      i++
      continue
    }
    if (c === '/' && (text[i + 1] === '/' || text[i + 1] === '*')) {
      skipSpace()
      continue
    }
    if (c === '"' || c === "'") {
      if (!skipString()) return null
      previous = 'a'
      continue
    }
    if (c === '`' || (c === '}' && stack[stack.length - 1] === '`')) {
      if (c === '}') stack.pop()
      // through the template's text to its end or to a "${"
      let k = i + 1
      for (; k < text.length; k++) {
        if (text[k] === '\\') k++
        else if (text[k] === '`') break
        else if (text[k] === '$' && text[k + 1] === '{') break
      }
      if (k >= text.length) return null
      if (text[k] === '`') {
        i = k + 1
        previous = 'a'
      } else {
        stack.push('`')
        i = k + 2
        previous = '('
      }
      continue
    }
    if (c === '/') {
      const division = previous !== '' && (/[\w$)\]]/.test(previous.slice(-1)) && !BEFORE_EXPRESSION.has(previous))
      if (division) {
        i++
        previous = '/'
      } else {
        if (!skipRegex()) return null
        previous = 'a'
      }
      continue
    }
    if (c === '(' || c === '[' || c === '{') {
      stack.push(c)
      i++
      previous = c
      continue
    }
    if (c === ')' || c === ']' || c === '}') {
      const open = stack.pop()
      if (open !== (c === ')' ? '(' : c === ']' ? '[' : '{')) return null
      i++
      previous = c
      continue
    }
    if (c === ',' && stack.length === 0) {
      i++
      previous = ','
      if (!readName()) return null
      continue
    }
    const w = word()
    if (w !== null) {
      i += w.length
      previous = w
      continue
    }
    i++
    previous = c
  }
  return stack.length === 0 ? names : null
}
