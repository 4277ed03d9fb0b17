import source from '@runtime/doravizo.js?raw'
import { evaluateClassicScript } from './classicScript'

// The editor reads story markup with the game's own Doravizo file, evaluated here, so that the
// editor and the games can never disagree about what a passage means.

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

/** The game globals Doravizo reaches for; any left out are taken as missing. */
export interface DoravizoEnvironment {
  Store?: unknown
  Assets?: unknown
  SceneManager?: unknown
  AudioManager?: unknown
  log?: (...args: unknown[]) => void
  logWarning?: (...args: unknown[]) => void
  logError?: (...args: unknown[]) => void
}

const ENVIRONMENT_NAMES: (keyof DoravizoEnvironment)[] = [
  'Store',
  'Assets',
  'SceneManager',
  'AudioManager',
  'log',
  'logWarning',
  'logError',
]

/** A separate engine bound to the given game globals (the story preview, tests). */
export function createDoravizo(env: DoravizoEnvironment = {}): DoravizoApi {
  const bound: Record<string, unknown> = {}
  for (const name of ENVIRONMENT_NAMES) bound[name] = env[name]
  return evaluateClassicScript<DoravizoApi>(source, 'Doravizo', bound)
}

/** The editor's shared instance, for reading markup (tokens and actions); it has no game globals. */
export const doravizo: DoravizoApi = createDoravizo()
