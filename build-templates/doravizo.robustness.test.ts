import { describe, expect, test } from 'vitest'
import { fakeGame } from './test-support/fakeGame'
import type { Token } from '../editor/src/narrative/doravizo'

// Small, fast, seeded generator so that a failure can be replayed from its seed.
function mulberry32(seed: number) {
  let t = seed >>> 0
  return () => {
    t = (t + 0x6d2b79f5) >>> 0
    let r = Math.imul(t ^ (t >>> 15), 1 | t)
    r = (r + Math.imul(r ^ (r >>> 7), 61 | r)) ^ r
    return ((r ^ (r >>> 14)) >>> 0) / 4294967296
  }
}

const MARKUP_ALPHABET = [
  ...'<>[]{}()/*$`\n "\',=\\.+-!?:;#%&|',
  ...'abcxyz019_ ',
  '\t', '\r', '\u00a0', '\u2028', '\ufeff', 'é', '😀', '\ud800', '\udc00',
]
const FRAGMENTS = [
  '{if (', '{if ($a)\n', '{for ($i in ', 'range(', '{set(', '{print(', '{log(', '{$', '$a', '$b', 'true', '3',
  ')', '(', ')\n', '}', '{', '} else {', '\nelse\n', 'else', ',', ', cap=true', ', fallback=', '"q"', "'q'",
  '[', ']', '[AwaitClick()]', '[LinkOption(', '[Pause(', '<b>', '</b>', '<link ', '>', '/*', '*/', '`\n',
  'word', ' ', '\n', '1/0', '[1, 2]',
]
const SEEDS = [
  'Hello <b>world</b> [Pause(2)]\n{if ($gold > 3)\nRich\nelse\nPoor}',
  '{for ($i in range(0, 3))\n{print($i, "x", cap=true)} }',
  '/* note */\n[LinkOption(a, "Go, now")] <link hall>Hall</link> {set($x, [1, 2])}`\n',
  '{if ($a)\nyes} else {no}\n[AutoLink(b)] {log($x)} {$name}',
]

const KINDS = new Set(['word', 'space', 'comment', 'tag', 'action', 'logic'])

function randomString(rand: () => number, maxLength: number): string {
  const n = Math.floor(rand() * maxLength)
  let out = ''
  for (let k = 0; k < n; k++) out += MARKUP_ALPHABET[Math.floor(rand() * MARKUP_ALPHABET.length)]
  return out
}

function fragmentString(rand: () => number): string {
  const n = 1 + Math.floor(rand() * 24)
  let out = ''
  for (let k = 0; k < n; k++) out += FRAGMENTS[Math.floor(rand() * FRAGMENTS.length)]
  return out
}

function mutate(rand: () => number, text: string): string {
  let out = text
  const edits = 1 + Math.floor(rand() * 6)
  for (let k = 0; k < edits; k++) {
    const at = Math.floor(rand() * (out.length + 1))
    const choice = rand()
    const ch = MARKUP_ALPHABET[Math.floor(rand() * MARKUP_ALPHABET.length)]
    if (choice < 0.4) out = out.slice(0, at) + ch + out.slice(at)
    else if (choice < 0.7) out = out.slice(0, at) + out.slice(at + 1)
    else if (choice < 0.9) out = out.slice(0, at) + ch + out.slice(at + 1)
    else out = out.slice(0, at) + out.slice(Math.floor(rand() * out.length)) // splice a tail back in
  }
  return out
}

function checkWellFormed(tokens: Token[]) {
  for (const t of tokens) {
    expect(KINDS.has(t.type)).toBe(true)
    if (t.type === 'word') expect(typeof t.value).toBe('string')
  }
}

describe('tokenizer and logic processing never throw', () => {
  const game = fakeGame({ a: 1, b: 'text', gold: 5 })
  const { doravizo } = game

  const cases: [string, (rand: () => number) => string, number][] = [
    ['random strings over the markup alphabet', (r) => randomString(r, 160), 4000],
    ['random sequences of grammar fragments', fragmentString, 3000],
    ['mutations of well-formed passages', (r) => mutate(r, SEEDS[Math.floor(r() * SEEDS.length)]), 3000],
  ]

  // Thousands of inputs, some of which reach the expression compiler: allow for a busy machine.
  test.each(cases)('%s', { timeout: 60_000 }, (_name, generate, count) => {
    const rand = mulberry32(0x5eed + count)
    for (let k = 0; k < count; k++) {
      const input = generate(rand)
      let tokens: Token[] = []
      let processed: Token[] = []
      try {
        tokens = doravizo.Tokenise(input)
        processed = doravizo.ProcessLogic(tokens, { value: {} })
        for (const t of tokens) if (t.type === 'action') doravizo.ParseAction(t.value)
      } catch (err) {
        throw new Error(`threw on input ${JSON.stringify(input)}: ${String(err)}`)
      }
      checkWellFormed(tokens)
      checkWellFormed(processed)
    }
    game.logs.length = 0
  })

  test.each([null, undefined, 42, {}, ['x']])('Tokenise(%s) gives a token list', (value) => {
    expect(Array.isArray(doravizo.Tokenise(value as unknown as string))).toBe(true)
  })

  test.each([null, undefined, 'text', [{ type: 'logic', value: null }], [null]])('ProcessLogic(%s) gives a token list', (value) => {
    expect(Array.isArray(doravizo.ProcessLogic(value as unknown as Token[], undefined as never))).toBe(true)
  })
})

describe('plain text passes through unchanged', () => {
  const { doravizo } = fakeGame()
  const PLAIN = [...'abcdefgh XYZ0129.,;:!?\'"-_()]}>*/\\$#%&+=\t\n\r', 'é', 'ß', '😀', '\u00a0', '\u3000']

  test('text without "<", "[", "{", "/*" or a backtick before a newline tokenises to itself', { timeout: 60_000 }, () => {
    const rand = mulberry32(7)
    for (let k = 0; k < 3000; k++) {
      let input = ''
      const n = Math.floor(rand() * 120)
      for (let j = 0; j < n; j++) input += PLAIN[Math.floor(rand() * PLAIN.length)]
      input = input.replace(/\/\*/g, '/')
      const tokens = doravizo.Tokenise(input)
      expect(tokens.every((t) => t.type === 'word' || t.type === 'space')).toBe(true)
      expect(tokens.map((t) => t.value).join('')).toBe(input)
      expect(doravizo.ProcessLogic(tokens, { value: {} })).toEqual(tokens)
    }
  })
})

describe('long runs of unmatched openers', () => {
  const { doravizo } = fakeGame()

  test('every "<" without a later ">" is its own word', () => {
    const tokens = doravizo.Tokenise('<'.repeat(50_000))
    expect(tokens).toHaveLength(50_000)
    expect(tokens.every((t) => t.type === 'word' && t.value === '<')).toBe(true)
  })

  test('every "[" without a later "]" is its own word; a "]" at the very end makes the first "[" an action', () => {
    const words = doravizo.Tokenise('a['.repeat(20_000))
    expect(words.filter((t) => t.type === 'word' && t.value === '[')).toHaveLength(20_000)
    const closed = doravizo.Tokenise('a['.repeat(20_000) + ']')
    expect(closed).toEqual([
      { type: 'word', value: 'a' },
      { type: 'action', value: '['.concat('a['.repeat(19_999), ']') },
    ])
  })
})
