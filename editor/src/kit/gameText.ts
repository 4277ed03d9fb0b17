// Text that the build and the scene compiler write into a game: every project or author value that
// lands in a generated script, page or style sheet goes through one of these, so that no value can
// end its string early, run as code, end an inline <script> or <style> element, or leave its CSS
// declaration. One rule per context, shared by every writer of game code.

const SCRIPT_UNSAFE = /[<\u2028\u2029]/g

function unicodeEscape(c: string): string {
  return '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0')
}

/**
 * JSON text usable as a script expression. "<" is escaped so that "</script>" inside a string
 * cannot end an inline script element, and the line separators for script engines older than
 * ES2019. Outside strings JSON holds none of these characters, so the text stays valid JSON.
 */
export function scriptJson(value: unknown, indent = 2): string {
  const text = JSON.stringify(value, null, indent) ?? 'null'
  return text.replace(SCRIPT_UNSAFE, unicodeEscape)
}

/** A double-quoted script string literal holding exactly `value`. */
export function jsString(value: unknown): string {
  return scriptJson(String(value ?? ''), 0)
}

/** The inside of a double-quoted script string literal (the template writes the quotes). */
export function jsStringContent(value: unknown): string {
  return jsString(value).slice(1, -1)
}

/** A template literal holding exactly `value` (used for style sheets, which read better so). */
export function jsTemplate(value: string): string {
  const body = String(value)
    .replace(/\\/g, '\\\\')
    .replace(/`/g, '\\`')
    .replace(/\$\{/g, '\\${')
    .replace(/</g, '\\x3C')
    .replace(/\r/g, '\\r')
    .replace(/[\u2028\u2029]/g, unicodeEscape)
  return `\`${body}\``
}

/**
 * A script literal for JSON-like data. Unlike plain JSON it survives inline embedding, and a key
 * named "__proto__" stays an ordinary key instead of replacing the object's prototype.
 */
export function jsLiteral(value: unknown): string {
  if (value === null || value === undefined) return 'null'
  if (typeof value === 'string') return jsString(value)
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : 'null'
  if (typeof value === 'boolean') return value ? 'true' : 'false'
  if (Array.isArray(value)) return `[${value.map((v) => (v === undefined ? 'null' : jsLiteral(v))).join(', ')}]`
  if (typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>)
      .filter(([, v]) => v !== undefined && typeof v !== 'function')
      .map(([k, v]) => `${k === '__proto__' ? `[${jsString(k)}]` : jsString(k)}: ${jsLiteral(v)}`)
    return `{${entries.join(', ')}}`
  }
  return 'null'
}

/** Text for a line comment: a line break would end the comment and let the rest run as code, and
 * "</script>" would end an inline script element. */
export function jsCommentText(value: unknown): string {
  return String(value ?? '')
    .replace(/[\r\n\u2028\u2029]+/g, ' ')
    .replace(/</g, '\\u003c')
}

/** HTML text content or a quoted attribute value: `&`, `<`, `>`, `"` and `'` become character references. */
export function htmlText(value: string): string {
  return value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)
}

/** A class name or other identifier written into a selector (CSS.escape, done ahead of time). */
export function cssIdent(name: string): string {
  const s = String(name)
  if (/^[A-Za-z_][A-Za-z0-9_-]*$/.test(s)) return s
  let out = ''
  for (let i = 0; i < s.length; i++) {
    const ch = s[i]
    const code = s.charCodeAt(i)
    if (code === 0) out += '\uFFFD'
    else if ((code >= 0x1 && code <= 0x1f) || code === 0x7f) out += `\\${code.toString(16)} `
    else if (i === 0 && code >= 0x30 && code <= 0x39) out += `\\${code.toString(16)} `
    else if (i === 1 && code >= 0x30 && code <= 0x39 && s[0] === '-') out += `\\${code.toString(16)} `
    else if (i === 0 && ch === '-' && s.length === 1) out += '\\-'
    else if (code >= 0x80 || ch === '-' || ch === '_' || /[0-9A-Za-z]/.test(ch)) out += ch
    else out += `\\${ch}`
  }
  return out
}

/**
 * A CSS string literal in the given quotes (double unless told), for url(...) sources and font
 * names. The quote and backslashes are escaped; control characters and "<" become hex escapes, so
 * the text can neither break its line nor close a style element it is inlined into.
 */
export function cssString(text: string, quote: '"' | "'" = '"'): string {
  let out = quote
  for (const ch of String(text)) {
    const code = ch.codePointAt(0) ?? 0
    if (ch === quote || ch === '\\') out += `\\${ch}`
    else if (code < 0x20 || code === 0x7f || ch === '<') out += `\\${code.toString(16)} `
    else out += ch
  }
  return out + quote
}

export function cssUrl(path: string): string {
  return `url(${cssString(path)})`
}
