// Assembles a playable game folder from the runtime templates and given compiled scenes, the way the
// build lays it out, and serves it. Scaffolding for tests until the build pipeline writes games.

import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { fillTemplate } from '@/build/templateTokens'
import { bootTokens, compiledScenePath, moduleTokens } from '@/build/bootTokens'
import { RUNTIME_TEMPLATES, tokensFor } from '@/build/runtimeTemplates'
import { newPage, repoRoot } from './browser'
import { serveFolder } from './staticServer'

const templatesDir = path.join(repoRoot, 'build-templates')
const fixturesDir = path.join(repoRoot, 'tests/e2e/fixtures')

export interface GameSpec {
  /** Compiled scene scripts by scene name, in compilation order. */
  scenes: Record<string, string>
  startScene: string
  splashScenes?: string[]
  autoAdvance?: Record<string, number>
  manifest?: unknown[]
  variables?: Record<string, unknown>
  characters?: Record<string, unknown>
  /** Further files by path inside the game folder (assets). */
  files?: Record<string, string | Uint8Array>
  projectName?: string
  /** Writes and loads doravizo.js, as the build does with the narrative module on. */
  narrative?: boolean
  width?: number
  height?: number
  background?: string
}

/** A compiled scene script from tests/e2e/fixtures/scenes/. */
export function fixtureScene(name: string): string {
  return fs.readFileSync(path.join(fixturesDir, 'scenes', `${name}.js`), 'utf8')
}

/** Scene name to compiled script, read from the fixtures. */
export function fixtureScenes(...names: string[]): Record<string, string> {
  return Object.fromEntries(names.map((n) => [n, fixtureScene(n)]))
}

function write(dir: string, rel: string, data: string | Uint8Array) {
  const file = path.join(dir, rel)
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, data)
}

export function assembleGame(spec: GameSpec): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-game-'))
  const splash = (spec.splashScenes ?? []).filter((n) => n in spec.scenes)
  const bootScenes = Object.keys(spec.scenes).filter((n) => n === spec.startScene || splash.includes(n))
  const tokens: Record<string, string> = {
    PROJECT_NAME: spec.projectName ?? 'Test Game',
    DISPLAY_WIDTH: String(spec.width ?? 1280),
    DISPLAY_HEIGHT: String(spec.height ?? 720),
    BACKGROUND_COLOUR: spec.background ?? '#000000',
    ASSET_MANIFEST: JSON.stringify(spec.manifest ?? [], null, 2),
    APP_VERSION: '1.0.0',
    ZARVOK_VERSION: '0.8.5',
    ...moduleTokens({ narrative: spec.narrative ?? false, threeD: false, spine: false }),
    FONTS: '',
    CUSTOM_STYLES: '',
    DEFAULT_VARIABLES: JSON.stringify(spec.variables ?? {}, null, 2),
    CHARACTER_REGISTRY: JSON.stringify(spec.characters ?? {}, null, 2),
    ...bootTokens({ bootScenes, splashScenes: splash, startScene: spec.startScene, autoAdvance: spec.autoAdvance ?? {} }),
  }

  for (const t of RUNTIME_TEMPLATES) {
    if (t.module && !(t.module === 'narrative' && spec.narrative)) continue // 3D and Spine are off in these games
    const source = path.join(templatesDir, t.template)
    if (!fs.existsSync(source)) continue // runtime parts not written yet; the page does without them
    const text = fs.readFileSync(source, 'utf8')
    write(
      dir,
      t.output,
      fillTemplate(text, tokensFor(t, tokens), (name) => {
        throw new Error(`unresolved token @@${name}@@ in ${t.template}`)
      }),
    )
  }
  for (const [name, code] of Object.entries(spec.scenes)) write(dir, decodeURIComponent(compiledScenePath(name)), code)
  for (const [rel, data] of Object.entries(spec.files ?? {})) write(dir, rel, data)
  return dir
}

export interface RunningGame {
  url: string
  dir: string
  close(): Promise<void>
}

export async function serveGame(spec: GameSpec): Promise<RunningGame> {
  const dir = assembleGame(spec)
  const server = await serveFolder(dir)
  return {
    url: server.url,
    dir,
    close: async () => {
      await server.close()
      fs.rmSync(dir, { recursive: true, force: true })
    },
  }
}

export interface GamePage {
  page: Page
  errors: string[]
  /** Console lines in order, with their level. */
  consoleLines: { type: string; text: string }[]
  close(): Promise<void>
}

/**
 * Opens a served game in a fresh context. `window.trace(name)` collects the fixture scenes' hook
 * calls in `window.__trace`. The game runs the real particle engine, observed: `window.__liveEngines`
 * holds the engines created and not yet stopped, `window.__stopCalls` counts stop() calls, and
 * `window.__pendingFrames()` tells how many animation-frame callbacks are waiting to run.
 */
export async function openGame(browser: Browser, game: RunningGame): Promise<GamePage> {
  const { context, page, errors } = await newPage(browser)
  const consoleLines: { type: string; text: string }[] = []
  page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }))
  await page.addInitScript(OBSERVERS)
  await page.goto(game.url)
  return { page, errors, consoleLines, close: () => context.close() }
}

// Runs before any page script. The particle module publishes its class as window.ParticleEngine;
// the setter below hands the scenes a subclass that notes each engine's life.
const OBSERVERS = `(() => {
  const w = window;
  w.__trace = [];
  w.trace = (e) => w.__trace.push(e);

  w.__liveEngines = [];
  w.__stopCalls = 0;
  let engineClass;
  Object.defineProperty(w, 'ParticleEngine', {
    configurable: true,
    get: () => engineClass,
    set: (Real) => {
      engineClass = class extends Real {
        constructor(ctx, config) {
          super(ctx, config);
          w.__liveEngines.push(this);
        }
        stop() {
          w.__stopCalls++;
          w.__liveEngines = w.__liveEngines.filter((e) => e !== this);
          return super.stop();
        }
      };
    },
  });

  const pending = new Set();
  const request = w.requestAnimationFrame.bind(w);
  const cancel = w.cancelAnimationFrame.bind(w);
  w.requestAnimationFrame = (fn) => {
    const id = request((t) => {
      pending.delete(id);
      fn(t);
    });
    pending.add(id);
    return id;
  };
  w.cancelAnimationFrame = (id) => {
    pending.delete(id);
    cancel(id);
  };
  w.__pendingFrames = () => pending.size;
})();`

/** The class names of the scene roots mounted in the scene container. */
export function mountedScenes(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('#scene-container > *')).map((el) =>
      el.tagName === 'P' ? `p:${el.textContent}` : el.className,
    ),
  )
}
