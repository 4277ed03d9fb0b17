import languageSource from '@runtime/doravizoLanguage.js?raw'
import runtimeSource from '@runtime/doravizoRuntime.js?raw'
import type { DoravizoApi, DoravizoLanguageApi } from '@runtime/doravizo'
import { evaluateClassicScript } from './classicScript'
import { composeDoravizo } from './doravizoScript'

// The editor reads story markup with the game's own Doravizo file, evaluated here, so that the
// editor and the games can never disagree about what a passage means.

const source = composeDoravizo(languageSource, runtimeSource)

export type {
  TagValue,
  LogicNode,
  Token,
  ActionRecord,
  DoravizoEvent,
  DoravizoHandler,
  RevealController,
  ChapterLike,
  InitOptions,
  DoravizoApi,
  DoravizoLanguageApi,
  LexProblem,
  MarkupProblemKind,
  ActionSignature,
  ExpressionProblem,
} from '@runtime/doravizo'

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

/** The markup language alone (tokenizer, parsers, expression checks): what the diagnostics read with. */
export const doravizoLanguage: DoravizoLanguageApi = evaluateClassicScript<DoravizoLanguageApi>(languageSource, 'DoravizoLanguage')
