// Figures the text viewer shows about its text.

/** Lines as an editor counts them: an empty text is one empty line, a final newline starts another. */
export function lineCount(text: string): number {
  let lines = 1
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) lines++
  return lines
}

/** The size the text takes when written as UTF-8. */
export function utf8Size(text: string): number {
  return new TextEncoder().encode(text).length
}
