// The story preview reads node markup with the game's own tokenizer and evaluates expressions with
// the game's own evaluator, so a passage means the same thing in both. Where the preview is meant to
// differ from the game, the difference lives here and nowhere else:
//   - "[AutoLink(x)]" and "[LinkOption(x, text)]" are their own tokens instead of plain actions;
//   - a set writes only variables the project defines (the game creates unknown ones), and an
//     expression that was refused or failed (no value) leaves the variable as it was;
//   - variables are the preview's working values, never a game Store;
//   - every pass of a loop body ends with a line break.

import { createDoravizo, type DoravizoApi, type LogicNode, type Token } from '../doravizo'

export type PreviewToken =
  | Token
  | { type: 'option'; value: { target: string; text: string } }
  | { type: 'autoLink'; value: string }

export type Values = Record<string, unknown>

const hasOwn = Object.prototype.hasOwnProperty
const AUTO_LINK = /^\[AutoLink\(([\s\S]*)\)\]$/
const LINK_OPTION = /^\[LinkOption\(([\s\S]*)\)\]$/
/** Deeper logic than this is skipped, as in the game, so no passage can exhaust the stack. */
const MAX_DEPTH = 64
/** The most passes of one loop, as in the game. */
const MAX_LOOP_ITEMS = 100000

/** Game tokens with the preview's own link tokens picked out of the actions. */
export function previewTokens(engine: DoravizoApi, source: string): PreviewToken[] {
  return engine.Tokenise(source).map((token): PreviewToken => {
    if (token.type !== 'action') return token
    const auto = AUTO_LINK.exec(token.value)
    if (auto) return { type: 'autoLink', value: auto[1].trim() }
    const option = LINK_OPTION.exec(token.value)
    if (option && option[1].includes(',')) {
      const comma = option[1].indexOf(',')
      return { type: 'option', value: { target: option[1].slice(0, comma).trim(), text: option[1].slice(comma + 1).trim() } }
    }
    return token
  })
}

/**
 * A game engine bound to `working` as its only variables: reads see the working values, and a set
 * reaches only a name that is already there.
 */
export function previewEngine(working: () => Values): DoravizoApi {
  const Store = {
    Get: (name: string) => (hasOwn.call(working(), name) ? working()[name] : undefined),
    Set: (name: string, value: unknown) => {
      const values = working()
      if (value !== undefined && hasOwn.call(values, name)) values[name] = value
    },
  }
  return createDoravizo({ Store })
}

/** Splits "a, b" on its top-level commas (commas in parentheses or quotes stay). */
function topLevelArgs(text: string): string[] {
  const out: string[] = []
  let depth = 0
  let quote = ''
  let current = ''
  for (const ch of text) {
    if (quote) {
      if (ch === quote) quote = ''
    } else if (ch === '"' || ch === "'") quote = ch
    else if (ch === '(') depth++
    else if (ch === ')') depth--
    else if (ch === ',' && depth === 0) {
      out.push(current.trim())
      current = ''
      continue
    }
    current += ch
  }
  if (current.trim()) out.push(current.trim())
  return out
}

function counted(from: number, count: number): number[] {
  if (!Number.isFinite(from) || !Number.isFinite(count)) return []
  const n = Math.min(Math.floor(count), MAX_LOOP_ITEMS)
  return Array.from({ length: Math.max(0, n) }, (_, k) => from + k)
}

/** The items a loop walks: range(a, b), the items of a list, 0 … n−1 for a number, else none. */
export function loopItems(engine: DoravizoApi, iterExpr: string, values: Values): unknown[] {
  const text = iterExpr.trim()
  const range = /^range ?\(([\s\S]*)\)$/.exec(text)
  if (range) {
    const bounds = topLevelArgs(range[1])
    if (bounds.length === 2) {
      const [a, b] = bounds.map((e) => {
        const v = engine.Evaluate(e, values)
        return v === undefined || v === null ? 0 : Number(v)
      })
      return counted(a, b - a)
    }
  }
  const value = engine.Evaluate(text, values)
  if (Array.isArray(value)) return value.slice(0, MAX_LOOP_ITEMS)
  if (typeof value === 'number') return counted(0, value)
  return []
}

/** Replaces the logic tokens by what they produce against `values` (which a set may change). */
export function expandLogic(engine: DoravizoApi, tokens: PreviewToken[], values: Values, depth = 0): PreviewToken[] {
  const out: PreviewToken[] = []
  for (const token of tokens) {
    if (token.type !== 'logic') {
      out.push(token)
      continue
    }
    const node: LogicNode = token.value
    if (node.kind === 'if' || node.kind === 'for') {
      if (depth >= MAX_DEPTH) {
        console.warn('[Doravizo] Logic nested too deeply; block skipped.')
        continue
      }
      if (node.kind === 'if') {
        const branch = engine.Evaluate(node.condition, values) ? node.body : node.elseBody
        if (branch) out.push(...expandLogic(engine, previewTokens(engine, branch), values, depth + 1))
      } else {
        // The line break is a token of its own: appended to the text, a body ending in a block
        // would swallow it.
        const body = previewTokens(engine, node.body)
        for (const item of loopItems(engine, node.iterExpr, values)) {
          Object.defineProperty(values, node.varName, { value: item, writable: true, enumerable: true, configurable: true })
          out.push(...expandLogic(engine, body, values, depth + 1), { type: 'space', value: '\n' })
        }
      }
      continue
    }
    // set, print and log behave as in the game; the bound Store keeps a set to known names.
    out.push(...(engine.ProcessLogic([token], { value: values }) as PreviewToken[]))
  }
  return out
}
