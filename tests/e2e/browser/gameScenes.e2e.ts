import fs from 'node:fs'
import path from 'node:path'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { testScenes } from '../fixtures/testScenes'

let browser: Browser
let game: RunningGame

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildGame(
    { name: 'Tom & Jerry <3', scenes: testScenes('title', 'gallery', 'hud', 'badge', '2nd-act'), startScene: 'title' },
    // no build writes this: a scene file that runs but registers no scene
    { foreignFiles: { 'assets/scenes/stray.js': '// runs, but registers no scene\nwindow.strayRan = true;\n' } },
  )
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

const sceneOf = (page: Page) => page.evaluate(() => SceneManager.GetCurrentScene())

async function booted(page: Page, root = 'title-container') {
  await expect.poll(() => mountedScenes(page), { timeout: 10_000 }).toEqual([root])
}

// Counts the scene roots in the container after every change, keeping the largest count seen.
function watchMountCount(page: Page) {
  return page.evaluate(() => {
    const box = document.getElementById('scene-container')!
    const w = window as unknown as { __maxMounted: number }
    w.__maxMounted = box.children.length
    new MutationObserver(() => {
      w.__maxMounted = Math.max(w.__maxMounted, box.querySelectorAll(':scope > div').length)
    }).observe(box, { childList: true })
  })
}
const maxMounted = (page: Page) => page.evaluate(() => (window as unknown as { __maxMounted: number }).__maxMounted)

describe('booting', () => {
  test('the start scene mounts after the boot fade; only boot scenes load with the page; logs carry [file:line]', async () => {
    const requested: string[] = []
    const { page, errors, consoleLines, close } = await openGame(browser, game)
    page.on('request', (r) => requested.push(new URL(r.url()).pathname))
    await booted(page)
    expect(await page.title()).toBe('Tom & Jerry <3')
    expect(await sceneOf(page)).toBe('title')
    expect(await page.evaluate(() => (window as unknown as { __trace: string[] }).__trace)).toEqual([
      'title.enter',
      'title.start',
    ])

    const logLine = fs.readFileSync(path.join(game.dir, 'assets/scenes/title.js'), 'utf8').split('\n').findIndex((l) => l.includes('log("title entered"')) + 1
    expect(consoleLines.map((l) => l.text)).toContain(`[title.js:${logLine}] title entered 1`)
    // the runtime's own log calls name the runtime file that made them
    const managerLines = fs.readFileSync(path.join(game.dir, 'managers/sceneManager.js'), 'utf8').split('\n')
    const setLine = managerLines.findIndex((l) => l.includes('Store.Set("scene", name)')) + 1
    expect(consoleLines.map((l) => l.text)).toContain(`[sceneManager.js:${setLine}] Store set: scene = title`)

    expect(requested.filter((p) => p.startsWith('/assets/scenes/'))).toEqual([])
    await page.evaluate(() => SceneManager.SwitchScene('gallery', 0))
    await booted(page, 'gallery-container')
    expect(requested.filter((p) => p.startsWith('/assets/scenes/'))).toEqual([
      '/assets/scenes/gallery.js',
      '/assets/scenes/hud.js',
      '/assets/scenes/badge.js',
    ])
    expect(errors).toEqual([])
    await close()
  })
})

describe('switching scenes', () => {
  test('SwitchScene with the defaults fades out over 1 s, holds 1 s, then fades in while the new scene mounts', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await booted(page)
    await page.waitForFunction(() => !document.getElementById('fade-overlay')!.classList.contains('visible'))
    const samples = await page.evaluate(async () => {
      const overlay = document.getElementById('fade-overlay')!
      const out: { t: number; o: number; v: boolean; s: string }[] = []
      const t0 = performance.now()
      let running = true
      const tick = () => {
        out.push({
          t: performance.now() - t0,
          o: parseFloat(getComputedStyle(overlay).opacity),
          v: overlay.classList.contains('visible'),
          s: Array.from(document.querySelectorAll('#scene-container > *'))
            .map((e) => e.className)
            .join(','),
        })
        if (running) requestAnimationFrame(tick)
      }
      const switching = SceneManager.SwitchScene('gallery')
      tick()
      await switching
      // Sample until the fade-in has finished (bounded, so a stuck overlay still ends the test).
      const until = performance.now() + 5000
      while (performance.now() < until && !(parseFloat(getComputedStyle(overlay).opacity) === 0 && !overlay.classList.contains('visible'))) {
        await new Promise((r) => setTimeout(r, 50))
      }
      await new Promise((r) => setTimeout(r, 100))
      running = false
      return out
    })

    const full = samples.find((x) => x.o >= 0.999)!
    const mountedAt = samples.find((x) => x.s === 'gallery-container')!
    expect(full.t).toBeGreaterThan(700)
    expect(full.t).toBeLessThan(1600)
    // fading out: the old scene stays until the end of the hold, and the overlay catches clicks
    for (const x of samples.filter((x) => x.t < full.t)) {
      expect(x.s).toBe('title-container')
      expect(x.v).toBe(true)
    }
    expect(mountedAt.t - full.t).toBeGreaterThan(900)
    expect(mountedAt.o).toBeGreaterThan(0.8)
    // never two scenes, never an old scene after the new one
    expect(samples.every((x) => !x.s.includes(','))).toBe(true)
    expect(samples.filter((x) => x.t > mountedAt.t).every((x) => x.s === 'gallery-container')).toBe(true)
    const clear = samples.find((x) => x.t > mountedAt.t && x.o === 0)!
    expect(clear.t - full.t).toBeGreaterThan(1700)
    expect(clear.t - mountedAt.t).toBeLessThan(1600)
    expect(samples[samples.length - 1]).toMatchObject({ o: 0, v: false })
    expect(errors).toEqual([])
    await close()
  })

  test('a fade of 0 switches at once without touching the overlay; re-entering keeps vars but not elements', async () => {
    const { page, errors, consoleLines, close } = await openGame(browser, game)
    await booted(page)
    await page.waitForFunction(() => document.getElementById('fade-overlay')!.style.opacity === '0')
    const result = await page.evaluate(async () => {
      const overlay = document.getElementById('fade-overlay')!
      const touched: string[] = []
      new MutationObserver((m) => m.forEach((r) => touched.push(r.attributeName ?? ''))).observe(overlay, {
        attributes: true,
      })
      const before = document.querySelector('.title-container')
      const t0 = performance.now()
      await SceneManager.SwitchScene('title', 0)
      const after = document.querySelector('.title-container')
      return { ms: performance.now() - t0, fresh: before !== after && !before!.isConnected, touched }
    })
    expect(result.fresh).toBe(true)
    expect(result.touched).toEqual([])
    expect(result.ms).toBeLessThan(500)
    expect(await page.evaluate(() => SceneManager.GetScene(SceneManager.GetCurrentScene()).getLocalVar('visits'))).toBe(2)
    expect(consoleLines.map((l) => l.text).filter((t) => t.endsWith('title entered 2'))).toHaveLength(1)
    expect(await mountedScenes(page)).toEqual(['title-container'])
    expect(errors).toEqual([])
    await close()
  })

  test('setState settles when the state animation ends; without repeat the same state settles at once', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await booted(page)
    const result = await page.evaluate(async () => {
      const heading = SceneManager.GetScene('title').dom.heading
      let ended = false
      heading.addEventListener('animationend', () => (ended = true))
      await heading.setState('pulse')
      const endedFirst = ended
      ended = false
      const t0 = performance.now()
      await heading.setState('pulse', false)
      return { endedFirst, again: ended, quick: performance.now() - t0 < 100, state: heading.getState() }
    })
    expect(result).toEqual({ endedFirst: true, again: false, quick: true, state: 'pulse' })
    expect(errors).toEqual([])
    await close()
  })

  test('a missing scene shows "Scene missing <name>"; later switches still work and retry the load', async () => {
    const requested: string[] = []
    const { page, errors, consoleLines, close } = await openGame(browser, game)
    page.on('request', (r) => requested.push(new URL(r.url()).pathname))
    await booted(page)

    await page.evaluate(() => SceneManager.SwitchScene('nowhere', 0))
    expect(await mountedScenes(page)).toEqual(['p:Scene missing nowhere'])
    expect(await sceneOf(page)).toBe('nowhere')
    expect(await page.evaluate(() => (window as unknown as { __trace: string[] }).__trace)).toContain('title.exit')
    expect(consoleLines.some((l) => l.type === 'error' && l.text.includes('Failed to load scene script: assets/scenes/nowhere.js'))).toBe(true)

    await page.evaluate(() => SceneManager.SwitchScene('nowhere', 0))
    expect(requested.filter((p) => p === '/assets/scenes/nowhere.js')).toHaveLength(2)
    expect(await mountedScenes(page)).toEqual(['p:Scene missing nowhere'])

    await page.evaluate(() => SceneManager.SwitchScene('stray', 0))
    expect(await mountedScenes(page)).toEqual(['p:Scene missing stray'])
    expect(
      consoleLines.some((l) => l.text.includes('Scene script loaded but "stray" was not registered: assets/scenes/stray.js')),
    ).toBe(true)

    await page.evaluate(() => SceneManager.SwitchScene('title', 0))
    expect(await mountedScenes(page)).toEqual(['title-container'])
    expect(errors).toEqual([])
    await close()
  })

  test('scene names that are not identifiers load, register and mount', async () => {
    const bootGame = await buildGame({ scenes: testScenes('2nd-act', 'title'), startScene: '2nd-act' })
    try {
      const { page, errors, close } = await openGame(browser, bootGame)
      await booted(page, '2nd-act-container')
      await page.evaluate(() => SceneManager.SwitchScene('title', 0))
      await page.evaluate(() => SceneManager.SwitchScene('2nd-act', 0))
      expect(await mountedScenes(page)).toEqual(['2nd-act-container'])
      // the escaped root selector applies
      expect(
        await page.evaluate(() => getComputedStyle(document.querySelector('#scene-container > div')!).backgroundColor),
      ).toBe('rgb(0, 135, 81)')
      expect(errors).toEqual([])
      await close()
    } finally {
      await bootGame.close()
    }
  })
})

describe('overlapping switches', () => {
  test('a second faded switch during the first leaves only the second scene, and a clear overlay', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await booted(page)
    await watchMountCount(page)
    await page.evaluate(async () => {
      const first = SceneManager.SwitchScene('gallery', 0.3, 0.3)
      await new Promise((r) => setTimeout(r, 200))
      await Promise.all([first, SceneManager.SwitchScene('2nd-act', 0.3, 0.3)])
      await new Promise((r) => setTimeout(r, 600))
    })
    expect(await mountedScenes(page)).toEqual(['2nd-act-container'])
    expect(await maxMounted(page)).toBeLessThanOrEqual(1)
    expect(await sceneOf(page)).toBe('2nd-act')
    expect(
      await page.evaluate(() => {
        const o = document.getElementById('fade-overlay')!
        return [getComputedStyle(o).opacity, o.classList.contains('visible')]
      }),
    ).toEqual(['0', false])
    expect(errors).toEqual([])
    await close()
  })

  test('an instant switch while a slow scene file loads: the later switch wins and the slow scene never mounts', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await page.route('**/assets/scenes/gallery.js', async (route) => {
      await new Promise((r) => setTimeout(r, 800))
      await route.continue()
    })
    await booted(page)
    await watchMountCount(page)
    await page.evaluate(async () => {
      const slow = SceneManager.SwitchScene('gallery', 0)
      await new Promise((r) => setTimeout(r, 50))
      await SceneManager.SwitchScene('2nd-act', 0)
      await slow
    })
    expect(await page.evaluate(() => SceneManager.GetScene('gallery') !== undefined)).toBe(true)
    expect(await mountedScenes(page)).toEqual(['2nd-act-container'])
    expect(await maxMounted(page)).toBeLessThanOrEqual(1)
    expect(await page.evaluate(() => (window as unknown as { __trace: string[] }).__trace)).not.toContain('gallery.enter')
    expect(errors).toEqual([])
    await close()
  })

  test('a switch while the previous scene is still mounting waits for it, then unmounts it whole', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await page.route('**/assets/scenes/hud.js', async (route) => {
      await new Promise((r) => setTimeout(r, 600))
      await route.continue()
    })
    await booted(page)
    await watchMountCount(page)
    const trace = await page.evaluate(async () => {
      const w = window as unknown as { __trace: string[]; __liveEngines: unknown[] }
      w.__trace.length = 0
      const first = SceneManager.SwitchScene('gallery', 0)
      await new Promise((r) => setTimeout(r, 150)) // gallery is rendered, waiting for its sub-scene
      await SceneManager.SwitchScene('title', 0)
      await first
      return { trace: w.__trace.slice(), live: w.__liveEngines.length }
    })
    expect(trace.trace).toEqual([
      'title.exit',
      'gallery.enter',
      'hud.enter',
      'badge.enter',
      'badge.start',
      'hud.start',
      'gallery.start',
      'gallery.exit',
      'hud.exit',
      'badge.exit',
      'title.enter',
      'title.start',
    ])
    expect(trace.live).toBe(0)
    expect(await mountedScenes(page)).toEqual(['title-container'])
    expect(await maxMounted(page)).toBeLessThanOrEqual(1)
    expect(errors).toEqual([])
    await close()
  })

  test('an instant switch during the hold of a faded one clears the overlay it left dark', async () => {
    const { page, errors, close } = await openGame(browser, game)
    await booted(page)
    await page.waitForFunction(() => !document.getElementById('fade-overlay')!.classList.contains('visible'))
    await page.evaluate(async () => {
      const faded = SceneManager.SwitchScene('gallery', 0.3, 0.5)
      await new Promise((r) => setTimeout(r, 500)) // dark, holding
      await SceneManager.SwitchScene('2nd-act', 0)
      await faded
      await new Promise((r) => setTimeout(r, 300))
    })
    expect(await mountedScenes(page)).toEqual(['2nd-act-container'])
    expect(
      await page.evaluate(() => {
        const o = document.getElementById('fade-overlay')!
        return [getComputedStyle(o).opacity, o.classList.contains('visible')]
      }),
    ).toEqual(['0', false])
    expect(errors).toEqual([])
    await close()
  })
})
