// Guards for author CSS that ends up in a generated style sheet. A scene's CSS shares the game page
// with every other scene, so no value may close its declaration, rule or string early.

// The escapers live with the rest of the game-code text rules; the scene editor's previews still
// import them from here.
export { cssIdent, cssString, cssUrl } from '@/kit/gameText'

export interface ContainmentRules {
  /** ";" outside brackets and strings (several declarations in one entry). */
  semicolons?: boolean
  /** Balanced "{" "}" (bodies of @keyframes rules). */
  blocks?: boolean
}

/**
 * True when the text cannot leak out of the place it is written into: strings, comments and brackets
 * all close, no escape hangs at the end, and braces (or semicolons) appear only where allowed.
 */
export function isContainedCss(text: string, rules: ContainmentRules = {}): boolean {
  const s = String(text)
  const stack: string[] = []
  let braces = 0
  for (let i = 0; i < s.length; i++) {
    const ch = s[i]
    if (ch === '\\') {
      if (i + 1 >= s.length || s[i + 1] === '\n' || s[i + 1] === '\r' || s[i + 1] === '\f') return false
      i++
      continue
    }
    if (ch === '"' || ch === "'") {
      let j = i + 1
      for (; j < s.length; j++) {
        const c = s[j]
        if (c === '\\') {
          if (j + 1 >= s.length) return false
          j++
        } else if (c === ch) break
        else if (c === '\n' || c === '\r' || c === '\f') return false
      }
      if (j >= s.length) return false
      i = j
      continue
    }
    if (ch === '/' && s[i + 1] === '*') {
      const end = s.indexOf('*/', i + 2)
      if (end < 0) return false
      i = end + 1
      continue
    }
    if (ch === '<' && /^<\/style/i.test(s.slice(i))) return false
    if (ch === '(' || ch === '[') stack.push(ch === '(' ? ')' : ']')
    else if (ch === ')' || ch === ']') {
      if (stack.pop() !== ch) return false
    } else if (ch === '{' || ch === '}') {
      if (!rules.blocks || stack.length) return false
      braces += ch === '{' ? 1 : -1
      if (braces < 0) return false
    } else if (ch === ';' && !rules.semicolons && !rules.blocks && stack.length === 0) return false
  }
  return stack.length === 0 && braces === 0
}

/** A single value for one declaration, or null when it would not stay inside it. */
export function cssValue(value: unknown): string | null {
  if (value === undefined || value === null) return null
  const text = String(value).trim()
  if (!text) return null
  return isContainedCss(text) ? text : null
}

/** A finite number, or the fallback. Numbers that arrive as text (hand-edited files) are read too. */
export function cssNumber(value: unknown, fallback: number): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(n) ? n : fallback
}

export function cssUnit(unit: unknown): 'px' | '%' {
  return unit === '%' ? '%' : 'px'
}

/** A keyframes or animation name: a plain CSS identifier, or null. */
export function cssAnimationName(name: unknown): string | null {
  if (typeof name !== 'string') return null
  const n = name.trim()
  return /^-?[A-Za-z_][A-Za-z0-9_-]*$/.test(n) ? n : null
}
