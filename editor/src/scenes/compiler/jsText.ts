// Everything an author typed that lands in a generated scene script goes through these helpers, so
// that no value can end a string early, inject code, or end an inline <script> element.

const LINE_SEPARATORS = /[\u2028\u2029]/g

/** A double-quoted script string literal holding exactly `value`. */
export function jsString(value: unknown): string {
  const json = JSON.stringify(String(value ?? ''))
  if (!/[<\u2028\u2029]/.test(json)) return json
  return json
    .replace(/</g, '\\u003c')
    .replace(LINE_SEPARATORS, (c) => (c === '\u2028' ? '\\u2028' : '\\u2029'))
}

/** A template literal holding exactly `value` (used for the style sheet, which reads better so). */
export function jsTemplate(value: string): string {
  const body = String(value)
    .replace(/\\/g, '\\\\')
    .replace(/`/g, '\\`')
    .replace(/\$\{/g, '\\${')
    .replace(/</g, '\\x3C')
    .replace(/\r/g, '\\r')
    .replace(LINE_SEPARATORS, (c) => (c === '\u2028' ? '\\u2028' : '\\u2029'))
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
