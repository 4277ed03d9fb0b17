// Runs runtime templates (classic scripts) for unit tests: tokens filled as the build fills them,
// each file evaluated under its own name in one shared global scope whose document and local
// storage come from happy-dom. Animation frames and performance.now follow a manual clock.

import fs from 'node:fs'
import path from 'node:path'
import vm from 'node:vm'
import { fileURLToPath } from 'node:url'
import { Window } from 'happy-dom'
import { fillTemplate } from '@/build/templateTokens'
import { EDITOR_VERSION } from '@/kit/config/editorConfig'

const templatesDir = fileURLToPath(new URL('..', import.meta.url))

export const TEST_TOKENS: Record<string, string> = {
  PROJECT_NAME: 'Test Game',
  DISPLAY_WIDTH: '1280',
  DISPLAY_HEIGHT: '720',
  BACKGROUND_COLOUR: '#000000',
  APP_VERSION: '1.2.3',
  ZARVOK_VERSION: EDITOR_VERSION,
  ASSET_MANIFEST: '[]',
  CHARACTER_REGISTRY: '{}',
  DEFAULT_VARIABLES: '{}',
  SPLASH_SCENES_STACK: '[]',
  FIRST_SCENE: '"start"',
  SPLASH_AUTO_ADVANCE: '{}',
  SCENE_REGISTRY: '',
  SCENE_LIST: '',
}

function showArg(a: unknown): string {
  if (typeof a === 'string') return a
  // Errors from the sandbox's realm are not instances of this realm's Error.
  if (a && typeof a === 'object' && 'message' in a && 'stack' in a) return String(a)
  return JSON.stringify(a)
}

export interface ConsoleCall {
  method: 'log' | 'warn' | 'error' | 'info'
  args: unknown[]
}

export interface RuntimeSandbox {
  readonly window: Window
  readonly document: Window['document']
  readonly consoleCalls: ConsoleCall[]
  /** Evaluates a template by file name (for example "store.js") with the sandbox's tokens. */
  load(...templates: string[]): void
  /** Evaluates an expression or statements in the page's global scope. */
  run<T = unknown>(code: string, filename?: string): T
  /** Advances the clock by ms and runs the animation frames that were due. */
  frame(ms: number): void
  /** The console lines written so far, as the browser would show them. */
  consoleText(method?: ConsoleCall['method']): string[]
}

export function createRuntimeSandbox(
  opts: { tokens?: Record<string, string>; fetch?: typeof fetch; width?: number; height?: number; html?: string } = {},
): RuntimeSandbox {
  const tokens = { ...TEST_TOKENS, ...opts.tokens }
  const win = new Window({ width: opts.width ?? 1024, height: opts.height ?? 768, url: 'http://game.test/' })
  if (opts.html) win.document.body.innerHTML = opts.html
  const consoleCalls: ConsoleCall[] = []
  const recorder = Object.fromEntries(
    (['log', 'warn', 'error', 'info'] as const).map((method) => [
      method,
      (...args: unknown[]) => consoleCalls.push({ method, args }),
    ]),
  )

  let now = 0
  let nextFrameId = 1
  let frames = new Map<number, (t: number) => void>()

  const context: Record<string, unknown> = {
    console: recorder,
    document: win.document,
    localStorage: win.localStorage,
    location: win.location,
    navigator: win.navigator,
    getComputedStyle: (el: never) => win.getComputedStyle(el),
    addEventListener: win.addEventListener.bind(win),
    removeEventListener: win.removeEventListener.bind(win),
    setTimeout,
    clearTimeout,
    URL,
    fetch: opts.fetch ?? (() => Promise.reject(new Error('no network in unit tests'))),
    performance: { now: () => now },
    requestAnimationFrame: (fn: (t: number) => void) => {
      const id = nextFrameId++
      frames.set(id, fn)
      return id
    },
    cancelAnimationFrame: (id: number) => {
      frames.delete(id)
    },
  }
  Object.defineProperty(context, 'innerWidth', { get: () => win.innerWidth })
  Object.defineProperty(context, 'innerHeight', { get: () => win.innerHeight })
  context.window = context
  vm.createContext(context)

  const run = <T,>(code: string, filename = 'test.js'): T => vm.runInContext(code, context, { filename }) as T

  return {
    window: win,
    document: win.document,
    consoleCalls,
    load(...templates: string[]) {
      for (const name of templates) {
        const text = fs.readFileSync(path.join(templatesDir, name), 'utf8')
        run(fillTemplate(text, tokens), name)
      }
    },
    run,
    frame(ms: number) {
      now += ms
      const due = frames
      frames = new Map()
      for (const fn of due.values()) fn(now)
    },
    consoleText(method) {
      return consoleCalls
        .filter((c) => !method || c.method === method)
        .map((c) => c.args.map(showArg).join(' '))
    },
  }
}
