// The node editor's insertion strings hold line feeds, which a one-line field cannot show. The
// field shows them as "\n" (and a backslash as "\\"), and turns that back when the author types.

export function escapeLineBreaks(text: string): string {
  return text.replace(/\\/g, '\\\\').replace(/\r?\n/g, '\\n')
}

/** The inverse of `escapeLineBreaks`; a backslash before anything else stays a backslash. */
export function unescapeLineBreaks(shown: string): string {
  return shown.replace(/\\(\\|n)/g, (_m, c: string) => (c === 'n' ? '\n' : '\\'))
}
