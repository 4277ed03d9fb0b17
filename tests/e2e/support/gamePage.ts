// Opens a built game in Chromium with observers in place, and reads what it shows.

import type { Browser, Page } from 'playwright-core'
import { newPage } from './browser'
import type { RunningGame } from './builtGame'

export interface GamePage {
  page: Page
  errors: string[]
  /** Console lines in order, with their level. */
  consoleLines: { type: string; text: string }[]
  close(): Promise<void>
}

/**
 * Opens a served game in a fresh context. `window.trace(name)` collects the test scenes' hook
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
