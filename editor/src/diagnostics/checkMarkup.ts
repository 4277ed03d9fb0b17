// The checks of one node's markup, alone: what the game will drop, misread or refuse in the text, and
// which names in it the project does not have. Pure and quick, so the node editor runs it on every
// edit; the graph checks (reachability, start nodes) are the project check's, since they need every node.
import { doravizoLanguage as language } from '@/narrative/doravizo'
import type { LexProblem, LogicNode, MarkupProblemKind, Token } from '@/narrative/doravizo'
import type { DiagnosticCode } from './codes'

/** What the project has, as far as the caller knows it; a check whose facts are absent is not run. */
export interface MarkupContext {
  /** Ids of the chapter's nodes (links, options, auto links). */
  nodeIds?: ReadonlySet<string>
  /** Variables defined in variables.json, with their starting values. */
  variables?: Readonly<Record<string, unknown>>
  /** Variables that some node sets or some scene script stores. */
  setVariables?: ReadonlySet<string>
  /** Character keys with their variant names. */
  characters?: ReadonlyMap<string, ReadonlySet<string>>
  /** Style keys of styles.json. */
  styles?: ReadonlySet<string>
  /** Asset keys of audio files. */
  audio?: ReadonlySet<string>
  /** Scene names (file names without extension, normalised). */
  scenes?: ReadonlySet<string>
  /** Action names that scene scripts register with Doravizo; absent when a script registers a name it computes. */
  events?: ReadonlySet<string>
}

export interface MarkupFinding {
  code: DiagnosticCode
  from: number
  to: number
  args: Record<string, string | number>
}

const LEX_CODES: Record<MarkupProblemKind, DiagnosticCode> = {
  unclosedBlock: 'ZV1001',
  unrecognisedBlock: 'ZV1005',
  ifOnOneLine: 'ZV1006',
  elseWithoutIf: 'ZV1007',
  malformedFor: 'ZV1008',
  malformedCall: 'ZV1009',
  unclosedComment: 'ZV1010',
  unclosedAction: 'ZV1011',
}

const CALL = /^\[\s*[A-Za-z_]\w*\s*\(/
const REFERENCE = /\$(\w+)/g
const EXCERPT = 40

function excerpt(text: string): string {
  const flat = text.replace(/\s+/g, ' ').trim()
  return flat.length > EXCERPT ? `${flat.slice(0, EXCERPT)}…` : flat
}

interface Scope {
  context: MarkupContext
  /** Loop variables of the enclosing for blocks. */
  loopVariables: ReadonlySet<string>
  out: MarkupFinding[]
  /** The values the node's actions are given (names of files, scenes, characters), in text order. */
  actionArgs: string[]
}

/** Every problem of a node's markup, in text order of the constructs found. */
export function checkMarkup(text: string, context: MarkupContext = {}): MarkupFinding[] {
  return checkMarkupTokens(text, context).findings
}

/** The problems, with the passage's top-level tokens, for callers that read the passage further. */
export function checkMarkupTokens(
  text: string,
  context: MarkupContext = {},
): { findings: MarkupFinding[]; tokens: Token[]; actionArgs: string[] } {
  const scope: Scope = { context, loopVariables: new Set(), out: [], actionArgs: [] }
  const tokens = checkText(String(text ?? ''), 0, scope)
  return { findings: scope.out.sort((a, b) => a.from - b.from || a.to - b.to), tokens, actionArgs: scope.actionArgs }
}

// The action table is fixed for the life of the page; asking the language copies an entry each time.
const signatures = new Map<string, ReturnType<typeof language.ActionSignature>>()
function signatureOf(name: string) {
  let signature = signatures.get(name)
  if (signature === undefined) {
    signature = language.ActionSignature(name)
    if (signatures.size < 1000) signatures.set(name, signature)
  }
  return signature
}

function checkText(text: string, offset: number, scope: Scope): Token[] {
  const ranges: [number, number][] = []
  const problems: LexProblem[] = []
  const tokens = language.Tokenise(text, ranges, problems)
  const push = (code: DiagnosticCode, from: number, to: number, args: Record<string, string | number> = {}) =>
    scope.out.push({ code, from: from + offset, to: to + offset, args })

  for (const p of problems) {
    const args: Record<string, string> =
      p.kind === 'unclosedBlock' ? { dropped: excerpt(text.slice(p.from)) } : { text: excerpt(text.slice(p.from, p.to)) }
    push(LEX_CODES[p.kind], p.from, p.kind === 'unclosedBlock' ? Math.min(p.to, p.from + 1) : p.to, args)
  }

  const open: { name: string; from: number; to: number }[] = []
  tokens.forEach((token: Token, k: number) => {
    const [from, rawTo] = ranges[k]
    // the swallowed newline is no part of the construct
    const to = text[rawTo - 1] === '\n' && rawTo - 1 > from ? rawTo - 1 : rawTo
    if (token.type === 'tag') {
      const tag = token.value
      if (tag.isClosing) {
        const top = open.pop()
        if (!top) push('ZV1003', from, to, { name: tag.tag })
        else if (top.name !== tag.tag) push('ZV1004', from, to, { name: tag.tag, open: top.name })
        return
      }
      open.push({ name: tag.tag, from, to })
      if (tag.tag === 'link') {
        const target = tag.payload.join(' ').trim()
        if (scope.context.nodeIds && target !== '' && !scope.context.nodeIds.has(target)) push('ZV2001', from, to, { target })
      } else if (scope.context.styles && !scope.context.styles.has(tag.tag)) {
        push('ZV3003', from, to, { name: tag.tag })
      }
    } else if (token.type === 'action') {
      checkAction(token.value, from, to, push, scope)
    } else if (token.type === 'logic') {
      checkLogic(token.value, text, from, to, offset, scope)
    }
  })
  for (const tag of open) push('ZV1002', tag.from, tag.to, { name: tag.name })
  return tokens
}

type Push = (code: DiagnosticCode, from: number, to: number, args?: Record<string, string | number>) => void

function checkAction(raw: string, from: number, to: number, push: Push, scope: Scope): void {
  const { context } = scope
  const action = language.ParseAction(raw)
  const signature = signatureOf(action.name)
  const inner = raw.slice(1, -1)
  const open = inner.indexOf('(')
  if (open >= 0 && language.MatchParen(inner, open) < 0) {
    push('ZV1017', from, to, { name: action.name })
    return
  }
  // the game performs what its action table knows and dispatches every other name to the handlers
  // scene scripts registered under it; "[Shake]" reaches a registered handler as well as "[Shake()]"
  const registered = context.events?.has(action.name) === true
  if (!CALL.test(raw) && !signature && !registered) {
    push('ZV1012', from, to, { text: raw })
    return
  }
  scope.actionArgs.push(...action.args, ...Object.values(action.kwargs))
  if (!signature) {
    if (context.events && !registered) push('ZV1013', from, to, { name: action.name })
    return
  }
  const required = signature.args.filter((a) => !a.endsWith('?')).length
  const given = action.args.length
  if (given < required || given > signature.args.length) {
    const expected = required === signature.args.length ? `${required}` : `${required}–${signature.args.length}`
    push('ZV1014', from, to, { name: action.name, expected, given })
  }
  action.args.forEach((value, i) => {
    const kind = (signature.args[i] ?? '').replace('?', '')
    checkReference(kind, value, action.name, i + 1, from, to, push, context)
  })
  for (const [key, value] of Object.entries(action.kwargs)) {
    const kind = signature.kwargs[key]
    if (!kind) push('ZV1016', from, to, { name: action.name, keyword: key })
    else if (kind === 'variant') {
      const variants = context.characters?.get(action.args[0] ?? '')
      if (variants && !variants.has(value)) push('ZV3002', from, to, { character: action.args[0], variant: value })
    }
  }
}

function checkReference(
  kind: string,
  value: string,
  name: string,
  position: number,
  from: number,
  to: number,
  push: Push,
  context: MarkupContext,
): void {
  if (kind === 'number') {
    if (value.trim() === '' || !Number.isFinite(Number(value))) push('ZV1015', from, to, { name, position, value })
  } else if (kind === 'node') {
    if (context.nodeIds && !context.nodeIds.has(value.trim())) push('ZV2001', from, to, { target: value.trim() })
  } else if (kind === 'scene') {
    if (context.scenes && value !== '' && !context.scenes.has(value)) push('ZV3005', from, to, { name: value })
  } else if (kind === 'audio') {
    if (context.audio && value !== '' && !context.audio.has(value)) push('ZV3004', from, to, { name: value })
  } else if (kind === 'character') {
    if (context.characters && !context.characters.has(value)) push('ZV3001', from, to, { name: value })
  }
}

/** [from, to) of `part` inside the block's source, or the whole block when it cannot be found. */
function locate(text: string, from: number, to: number, part: string, after = from): [number, number] {
  const at = part === '' ? -1 : text.indexOf(part, after)
  return at >= 0 && at + part.length <= to ? [at, at + part.length] : [from, to]
}

// Compiling is the dear part of checking an expression, and stories repeat their expressions.
const expressionProblems = new Map<string, ReturnType<typeof language.CheckExpression>>()
const EXPRESSION_CACHE_LIMIT = 5000

function expressionProblem(expr: string) {
  let problem = expressionProblems.get(expr)
  if (problem === undefined) {
    problem = language.CheckExpression(expr)
    if (expressionProblems.size >= EXPRESSION_CACHE_LIMIT) expressionProblems.clear()
    expressionProblems.set(expr, problem)
  }
  return problem
}

function checkExpression(expr: string, text: string, from: number, to: number, push: Push): void {
  const problem = expressionProblem(expr)
  if (!problem) return
  const [a, b] = locate(text, from, to, expr)
  if (problem.kind === 'unsafe') push('ZV1018', a, b, { expression: excerpt(expr) })
  else push('ZV1019', a, b, { expression: excerpt(expr), message: problem.message })
}

const NOT_ITERABLE_LITERAL = /^(?:"[^"]*"|'[^']*'|`[^`]*`|true|false|null|undefined|\{[\s\S]*\})$/

function checkLogic(node: LogicNode, text: string, from: number, to: number, offset: number, scope: Scope): void {
  const push: Push = (code, a, b, args = {}) => scope.out.push({ code, from: a + offset, to: b + offset, args })
  const { context } = scope
  const printed = (expr: string) => {
    if (!context.variables || !context.setVariables) return
    for (const m of expr.matchAll(REFERENCE)) {
      const name = m[1]
      if (scope.loopVariables.has(name) || Object.prototype.hasOwnProperty.call(context.variables, name)) continue
      if (context.setVariables.has(name)) continue
      const [a, b] = locate(text, from, to, m[0])
      push('ZV1021', a, b, { name })
    }
  }
  const body = (markup: string | undefined, searchFrom: number, loopVariable?: string) => {
    if (!markup) return
    const at = text.indexOf(markup, searchFrom)
    const inner: Scope = loopVariable ? { ...scope, loopVariables: new Set([...scope.loopVariables, loopVariable]) } : scope
    if (at >= 0 && at + markup.length <= to) checkText(markup, offset + at, inner)
  }
  switch (node.kind) {
    case 'set':
      checkExpression(node.expr, text, from, to, push)
      if (context.variables && !Object.prototype.hasOwnProperty.call(context.variables, node.varName)) {
        const [a, b] = locate(text, from, to, node.varName)
        push('ZV1020', a, b, { name: node.varName })
      }
      return
    case 'print':
      checkExpression(node.expr, text, from, to, push)
      if (node.fallback !== undefined) checkExpression(node.fallback, text, from, to, push)
      else printed(node.expr)
      if (node.cap !== undefined) checkExpression(node.cap, text, from, to, push)
      return
    case 'log':
      checkExpression(node.expr, text, from, to, push)
      return
    case 'if': {
      checkExpression(node.condition, text, from, to, push)
      const [, conditionEnd] = locate(text, from, to, node.condition)
      body(node.body, conditionEnd)
      body(node.elseBody, conditionEnd + (node.body ? node.body.length : 0))
      return
    }
    case 'for': {
      const iter = node.iterExpr
      const range = language.CallArguments(iter, 'range')
      if (range !== null && language.MatchParen(iter, iter.indexOf('(')) === iter.length - 1) {
        for (const bound of language.SplitArgs(range)) checkExpression(bound, text, from, to, push)
      } else {
        checkExpression(iter, text, from, to, push)
        const variable = /^\$(\w+)$/.exec(iter)
        const start = variable && context.variables ? context.variables[variable[1]] : undefined
        const notIterable =
          NOT_ITERABLE_LITERAL.test(iter) ||
          (start !== undefined && start !== null && !Array.isArray(start) && typeof start !== 'number')
        if (notIterable) {
          const [a, b] = locate(text, from, to, iter)
          push('ZV1022', a, b, { expression: excerpt(iter) })
        }
      }
      const [, iterEnd] = locate(text, from, to, iter)
      body(node.body, iterEnd, node.varName)
      return
    }
  }
}
