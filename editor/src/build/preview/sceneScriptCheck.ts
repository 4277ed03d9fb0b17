// The syntax check of scene scripts. A script is the body of an object literal, so it is checked the
// way the compiled scene will hold it: wrapped in "({" … "})" and compiled (never run) by the page's
// own script engine. The engine's message is what the author sees; the place comes from the editor's
// JavaScript grammar, which, unlike the engine, tells where it stopped.

const OPENING = '({\n'
const CLOSING = '\n})'

export interface ScriptSyntaxError {
  message: string
  /** Offsets into the script text, when the grammar found the place. */
  from?: number
  to?: number
  /** 1-based line and column of `from`. */
  line?: number
  column?: number
}

export function wrapSceneScript(text: string): string {
  return OPENING + text + CLOSING
}

/** The engine's syntax error for the script, or null when it compiles (or cannot be checked here). */
export function engineSyntaxError(text: string): string | null {
  try {
    new Function(wrapSceneScript(text))
    return null
  } catch (err) {
    // Anything but a syntax error (a page policy that forbids compiling, say) counts as valid.
    return err instanceof SyntaxError ? err.message : null
  }
}

function lineAndColumn(text: string, offset: number): { line: number; column: number } {
  const before = text.slice(0, offset)
  const line = before.split('\n').length
  return { line, column: offset - (before.lastIndexOf('\n') + 1) + 1 }
}

/**
 * Where the grammar first fails on the wrapped script, as a range of the script text: an empty range
 * moves to the first non-blank character at or after it; a place outside the text covers the first line.
 */
export async function syntaxErrorRange(text: string): Promise<{ from: number; to: number } | null> {
  const { javascriptLanguage } = await import('@codemirror/lang-javascript')
  const tree = javascriptLanguage.parser.parse(wrapSceneScript(text))
  let found: { from: number; to: number } | null = null
  tree.iterate({
    enter(node) {
      if (found) return false
      if (node.type.isError) {
        found = { from: node.from, to: node.to }
        return false
      }
      return undefined
    },
  })
  if (!found) return null
  let { from, to } = found as { from: number; to: number }
  from -= OPENING.length
  to -= OPENING.length
  if (from === to) {
    const rest = text.slice(Math.max(0, from)).search(/\S/)
    if (rest >= 0) {
      from = Math.max(0, from) + rest
      to = from + 1
    }
  }
  if (from < 0 || from >= text.length) {
    const end = text.indexOf('\n')
    return { from: 0, to: end < 0 ? text.length : end }
  }
  return { from, to: Math.min(Math.max(to, from + 1), text.length) }
}

/** Null for a script that compiles; otherwise the engine's message and, where found, its place. */
export async function checkSceneScript(text: string): Promise<ScriptSyntaxError | null> {
  const message = engineSyntaxError(text)
  if (message === null) return null
  const range = await syntaxErrorRange(text)
  if (!range) return { message }
  return { message, ...range, ...lineAndColumn(text, range.from) }
}
