// Reads and edits the parts of an "animation" or "transition" shorthand in place: easing, duration,
// delay, repeat count, direction and fill mode. Each edit replaces the matching token where it stands;
// a part that is missing is added at the end of the rule.

export type Bezier = [number, number, number, number]

export const EASING_PRESETS: { label: string; value: Bezier }[] = [
  { label: 'linear', value: [0, 0, 1, 1] },
  { label: 'ease', value: [0.25, 0.1, 0.25, 1] },
  { label: 'in', value: [0.42, 0, 1, 1] },
  { label: 'out', value: [0, 0, 0.58, 1] },
  { label: 'inOut', value: [0.42, 0, 0.58, 1] },
]

const KEYWORD_CURVES: Record<string, Bezier> = {
  'ease-in-out': [0.42, 0, 0.58, 1],
  'ease-in': [0.42, 0, 1, 1],
  'ease-out': [0, 0, 0.58, 1],
  ease: [0.25, 0.1, 0.25, 1],
  linear: [0, 0, 1, 1],
}
const EASING_KEYWORDS = ['ease-in-out', 'ease-in', 'ease-out', 'ease', 'linear']
export const DIRECTIONS = ['normal', 'reverse', 'alternate', 'alternate-reverse'] as const
export const FILL_MODES = ['none', 'forwards', 'backwards', 'both'] as const
const DEFAULT_CURVE: Bezier = [0.42, 0, 0.58, 1]

export interface AnimationParts {
  easing: Bezier
  duration: number
  delay: number
  /** A count, or "infinite". */
  repeat: number | 'infinite'
  direction: string
  fillMode: string
}

interface Token {
  start: number
  end: number
  text: string
}

const BEZIER = /cubic-bezier\([^)]*\)/i
const DURATION = /(?<![A-Za-z0-9-])(\d*\.?\d+)(ms|s)(?![A-Za-z0-9])/g

function wordPattern(word: string): RegExp {
  return new RegExp(`(?<![A-Za-z0-9_-])${word.replace(/-/g, '\\-')}(?![A-Za-z0-9_-])`, 'i')
}

function find(text: string, pattern: RegExp): Token | null {
  const m = pattern.exec(text)
  return m ? { start: m.index, end: m.index + m[0].length, text: m[0] } : null
}

function easingToken(text: string): Token | null {
  const bezier = find(text, BEZIER)
  if (bezier) return bezier
  for (const kw of EASING_KEYWORDS) {
    const t = find(text, wordPattern(kw))
    if (t) return t
  }
  return null
}

function durationTokens(text: string): (Token & { seconds: number })[] {
  const out: (Token & { seconds: number })[] = []
  for (const m of text.matchAll(DURATION)) {
    const value = Number(m[1])
    out.push({ start: m.index!, end: m.index! + m[0].length, text: m[0], seconds: m[2].toLowerCase() === 'ms' ? value / 1000 : value })
  }
  return out
}

function keywordToken(text: string, words: readonly string[]): Token | null {
  // Longer words first, so "alternate-reverse" is not read as "alternate".
  let best: Token | null = null
  for (const w of [...words].sort((a, b) => b.length - a.length)) {
    const t = find(text, wordPattern(w))
    if (t && (!best || t.start < best.start)) best = t
  }
  return best
}

/** Blanks a span of the text with spaces, keeping every other position where it was. */
function blank(text: string, token: Token | null): string {
  if (!token) return text
  return text.slice(0, token.start) + ' '.repeat(token.end - token.start) + text.slice(token.end)
}

function repeatToken(text: string): Token | null {
  const inf = find(text, wordPattern('infinite'))
  if (inf) return inf
  let rest = blank(text, find(text, BEZIER))
  for (const d of durationTokens(text)) rest = blank(rest, d)
  for (const kw of [...EASING_KEYWORDS, ...DIRECTIONS, ...FILL_MODES]) {
    let t = find(rest, wordPattern(kw))
    while (t) {
      rest = blank(rest, t)
      t = find(rest, wordPattern(kw))
    }
  }
  return find(rest, /(?<![A-Za-z0-9_.-])\d*\.?\d+(?![A-Za-z0-9_.%-])/)
}

export function readAnimationRule(rule: string): AnimationParts {
  const easing = easingToken(rule)
  let curve: Bezier = DEFAULT_CURVE
  if (easing) {
    if (/^cubic-bezier/i.test(easing.text)) {
      const values = easing.text
        .slice(easing.text.indexOf('(') + 1, -1)
        .split(',')
        .map((v) => Number(v.trim()))
      if (values.length === 4 && values.every(Number.isFinite)) curve = values as Bezier
    } else curve = KEYWORD_CURVES[easing.text.toLowerCase()] ?? DEFAULT_CURVE
  }
  const durations = durationTokens(rule)
  const repeat = repeatToken(rule)
  return {
    easing: [...curve] as Bezier,
    duration: durations[0]?.seconds ?? 0,
    delay: durations[1]?.seconds ?? 0,
    repeat: repeat ? (repeat.text.toLowerCase() === 'infinite' ? 'infinite' : Number(repeat.text)) : 1,
    direction: keywordToken(rule, DIRECTIONS)?.text.toLowerCase() ?? 'normal',
    fillMode: keywordToken(rule, FILL_MODES)?.text.toLowerCase() ?? 'none',
  }
}

function replace(text: string, token: Token, value: string): string {
  return text.slice(0, token.start) + value + text.slice(token.end)
}

/** Adds a value at the end of the rule, before its final ";" when it has one. */
function append(text: string, value: string): string {
  const trimmed = text.replace(/\s+$/, '')
  if (trimmed.endsWith(';')) return `${trimmed.slice(0, -1).replace(/\s+$/, '')} ${value};`
  return trimmed ? `${trimmed} ${value}` : value
}

const r3 = (n: number) => Math.round(n * 1000) / 1000
const seconds = (n: number) => `${Math.round(n * 1000) / 1000}s`

export function writeEasing(rule: string, curve: Bezier): string {
  const value = `cubic-bezier(${curve.map(r3).join(', ')})`
  const token = easingToken(rule)
  return token ? replace(rule, token, value) : append(rule, value)
}

export function writeDuration(rule: string, value: number): string {
  const [first] = durationTokens(rule)
  return first ? replace(rule, first, seconds(value)) : append(rule, seconds(value))
}

export function writeDelay(rule: string, value: number): string {
  let text = rule
  if (durationTokens(text).length === 0) text = append(text, '1s')
  const tokens = durationTokens(text)
  return tokens[1] ? replace(text, tokens[1], seconds(value)) : append(text, seconds(value))
}

export function writeRepeat(rule: string, value: number | 'infinite'): string {
  const token = repeatToken(rule)
  const text = value === 'infinite' ? 'infinite' : String(Math.max(1, Math.round(value)))
  return token ? replace(rule, token, text) : append(rule, text)
}

export function writeDirection(rule: string, value: string): string {
  const token = keywordToken(rule, DIRECTIONS)
  return token ? replace(rule, token, value) : append(rule, value)
}

export function writeFillMode(rule: string, value: string): string {
  const token = keywordToken(rule, FILL_MODES)
  return token ? replace(rule, token, value) : append(rule, value)
}

/** Whether a rule gets the animation-rule editor: it mentions animation or transition (optionally "-timing-function") followed by ":". */
export function isAnimationRule(rule: string): boolean {
  return /\b(animation|transition)(-timing-function)?\s*:/i.test(rule)
}
