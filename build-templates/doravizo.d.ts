// The types of Doravizo as the game defines it (doravizoLanguage.js and doravizoRuntime.js, joined
// into the game's doravizo.js). The editor and the tests take them from here; keep them with the code.

export interface TagValue {
  tag: string
  isClosing: boolean
  payload: string[]
}

export type LogicNode =
  | { kind: 'set'; varName: string; expr: string }
  | { kind: 'print'; expr: string; fallback?: string; cap?: string }
  | { kind: 'log'; expr: string }
  | { kind: 'if'; condition: string; body: string; elseBody?: string }
  | { kind: 'for'; varName: string; iterExpr: string; body: string }

export type Token =
  | { type: 'word'; value: string }
  | { type: 'space'; value: string }
  | { type: 'comment'; value: string }
  | { type: 'action'; value: string }
  | { type: 'tag'; value: TagValue }
  | { type: 'logic'; value: LogicNode }

export interface ActionRecord {
  name: string
  args: string[]
  kwargs: Record<string, string>
}

/**
 * A construct the game reads otherwise than its author most likely meant, as the tokenizer finds it:
 * [from, to) in the source text.
 */
export type MarkupProblemKind =
  | 'unclosedComment'
  | 'unclosedAction'
  | 'unclosedBlock'
  | 'elseWithoutIf'
  | 'ifOnOneLine'
  | 'malformedFor'
  | 'malformedCall'
  | 'unrecognisedBlock'

export interface LexProblem {
  kind: MarkupProblemKind
  from: number
  to: number
}

/** Argument kinds of the built-in actions; a trailing "?" marks an optional argument. */
export type ActionArgKind = 'node' | 'scene' | 'audio' | 'character' | 'variant' | 'number' | 'text'

export interface ActionSignature {
  args: string[]
  kwargs: Record<string, string>
}

export type ExpressionProblem = { kind: 'unsafe' | 'syntax'; message: string }

/** The language alone (doravizoLanguage.js): parsers and checks, no game global, no side effect. */
export interface DoravizoLanguageApi {
  /** With `ranges`, also the [start, end) of source text each token was read from; with `problems`, what the game misreads. */
  Tokenise(source: string, ranges?: [number, number][] | null, problems?: LexProblem[] | null): Token[]
  SplitArgs(text: string): string[]
  MatchParen(text: string, open: number): number
  CallArguments(text: string, name: 'set' | 'print' | 'log' | 'range'): string | null
  ParseAction(raw: string): ActionRecord
  ParseLogicBlock(content: string, elseBody?: string): LogicNode | null
  ExpressionSource(text: string): { source: string; names: string[] }
  IsWhitelisted(text: string): boolean
  /** Null when the game would run the expression. */
  CheckExpression(text: string): ExpressionProblem | null
  /** Null for a name the runtime does not perform itself (it becomes an event). */
  ActionSignature(name: string): ActionSignature | null
  BuiltinActions: readonly string[]
}

export interface DoravizoEvent {
  name: string
  args: string[]
  kwargs: Record<string, string>
  options?: { id: string; text: string }[]
  char?: string
}

export type DoravizoHandler = (event: DoravizoEvent) => unknown

export interface RevealController {
  promise: Promise<void>
  skip(): void
  stop(): void
  pause(): void
  resume(): void
  isPaused(): boolean
}

export interface ChapterLike {
  nodes?: { id: string; isStartNode?: boolean; content?: string }[]
  [key: string]: unknown
}

export interface InitOptions {
  container?: Element
  speed?: number
  variables?: Record<string, unknown>
}

/** The game's global `Doravizo`. */
export interface DoravizoApi {
  Init(element: Element, options?: InitOptions): void
  Register(eventName: string, handler: DoravizoHandler | null): void
  Unregister(eventName: string, handler?: DoravizoHandler | null): void
  unregisterAll(eventName: string): void
  StartRevealChapter(chapter?: ChapterLike | null): Promise<RevealController | undefined>
  StartRevealChapterByID(key: string): Promise<RevealController | undefined>
  StartRevealChapterByPath(path: string): Promise<RevealController | undefined>
  RevealNode(id: string): RevealController | undefined
  Pause(): void
  Unpause(): void
  IsPaused(): boolean
  /** With `ranges`, also the [start, end) of source text each token was read from. */
  Tokenise(source: string, ranges?: [number, number][]): Token[]
  ProcessLogic(tokens: Token[], variables: { value: Record<string, unknown> }): Token[]
  ParseAction(raw: string): ActionRecord
  /** The action names the reveal handles itself; any other name becomes an event. */
  BuiltinActions: readonly string[]
  Evaluate(expr: string, locals?: Record<string, unknown>): unknown
}
