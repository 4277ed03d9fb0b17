const TIGHT_EVERYWHERE = '{}:;,'
const TIGHT_IN_SELECTORS = '>~+'

/**
 * Compact CSS for a production game: comments gone, no white space around { } : ; , > ~ +, other
 * runs of white space as one space. Quoted strings stay exactly as written, and inside parentheses
 * the spaces around + > ~ are kept, because calc(1px + 2px) is invalid without them.
 */
export function compactCss(css: string): string {
  let out = ''
  let depth = 0
  let pendingSpace = false
  let i = 0
  const tight = (c: string | undefined) =>
    c !== undefined && (TIGHT_EVERYWHERE.includes(c) || (depth === 0 && TIGHT_IN_SELECTORS.includes(c)))
  while (i < css.length) {
    const c = css[i]
    if (c === '/' && css[i + 1] === '*') {
      const end = css.indexOf('*/', i + 2)
      i = end < 0 ? css.length : end + 2
      pendingSpace = true
      continue
    }
    if (/\s/.test(c)) {
      pendingSpace = true
      i++
      continue
    }
    if (pendingSpace && out !== '' && !tight(c) && !tight(out[out.length - 1])) out += ' '
    pendingSpace = false
    if (c === '"' || c === "'") {
      let j = i + 1
      while (j < css.length && css[j] !== c) j += css[j] === '\\' ? 2 : 1
      out += css.slice(i, j + 1)
      i = j + 1
      continue
    }
    if (c === '(') depth++
    else if (c === ')' && depth > 0) depth--
    out += c
    i++
  }
  return out
}
