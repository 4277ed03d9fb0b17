import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { testScenes } from '../fixtures/testScenes'

let browser: Browser
let game: RunningGame

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildGame({ scenes: testScenes('title', 'gallery', 'hud', 'badge'), startScene: 'title' })
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

interface Probe {
  trace: string[]
  live: string[]
  stops: number
}

// Takes the hook trace since the last call, and the particle engines still running.
function probe(page: Page): Promise<Probe> {
  return page.evaluate(() => {
    const w = window as unknown as {
      __trace: string[]
      __liveEngines: { config: { emitter: string } }[]
      __stopCalls: number
    }
    const trace = w.__trace.splice(0)
    return { trace, live: w.__liveEngines.map((e) => e.config.emitter).sort(), stops: w.__stopCalls }
  })
}

async function openTitle() {
  const opened = await openGame(browser, game)
  await expect.poll(() => mountedScenes(opened.page), { timeout: 10_000 }).toEqual(['title-container'])
  await probe(opened.page)
  return opened
}

test('sub-scene hooks run in order, and leaving stops everything the sub-scenes started, visit after visit', async () => {
  const { page, errors, close } = await openTitle()

  for (let visit = 1; visit <= 3; visit++) {
    await page.evaluate(() => SceneManager.SwitchScene('gallery', 0))
    const entered = await probe(page)
    expect(entered.trace).toEqual([
      'title.exit',
      'gallery.enter',
      'hud.enter',
      'badge.enter',
      'badge.start',
      'hud.start',
      'gallery.start',
    ])
    expect(entered.live).toEqual(['badge', 'gallery', 'hud'])
    // the instance's variable values reach the sub-scene
    expect(await page.locator('.scene-hud_label').textContent()).toBe('Gallery HUD')

    await page.evaluate(() => SceneManager.SwitchScene('title', 0))
    const left = await probe(page)
    expect(left.trace).toEqual(['gallery.exit', 'hud.exit', 'badge.exit', 'title.enter', 'title.start'])
    expect(left.live).toEqual([])
    expect(left.stops).toBe(3 * visit) // each engine stopped exactly once
  }
  expect(await page.locator('canvas').count()).toBe(0)
  expect(errors).toEqual([])
  await close()
})

test('AttachScene mounts beside the full-screen scene, replaces a second attach, and DetachScene unmounts it whole', async () => {
  const { page, errors, close } = await openTitle()

  await page.evaluate(() => SceneManager.AttachScene('hud', '#app'))
  expect((await probe(page)).trace).toEqual(['hud.enter', 'badge.enter', 'badge.start', 'hud.start'])
  expect(await page.locator('#app > .hud-container').count()).toBe(1)

  await page.evaluate(() => SceneManager.AttachScene('hud', document.getElementById('app')))
  const again = await probe(page)
  expect(again.trace).toEqual(['hud.exit', 'badge.exit', 'hud.enter', 'badge.enter', 'badge.start', 'hud.start'])
  expect(again.live).toEqual(['badge', 'hud'])
  expect(await page.locator('.hud-container').count()).toBe(1)

  // a scene switch leaves attached scenes alone
  await page.evaluate(() => SceneManager.SwitchScene('title', 0))
  const switched = await probe(page)
  expect(switched.trace).toEqual(['title.exit', 'title.enter', 'title.start'])
  expect(switched.live).toEqual(['badge', 'hud'])

  await page.evaluate(() => SceneManager.DetachScene('hud'))
  await page.evaluate(() => new Promise((r) => setTimeout(r, 50)))
  const detached = await probe(page)
  expect(detached.trace).toEqual(['hud.exit', 'badge.exit'])
  expect(detached.live).toEqual([])
  expect(await page.locator('.hud-container').count()).toBe(0)

  await page.evaluate(() => SceneManager.DetachScene('hud'))
  expect((await probe(page)).trace).toEqual([])

  expect(
    await page.evaluate(() => SceneManager.AttachScene('hud', '#nowhere').then(() => 'attached', (e: Error) => e.message)),
  ).toBe('AttachScene: no element matches selector "#nowhere"')
  expect(
    await page.evaluate(() => SceneManager.AttachScene('ghost', '#app').then(() => 'attached', (e: Error) => e.message)),
  ).toBe('AttachScene: scene "ghost" failed to register after load')
  expect(await mountedScenes(page)).toEqual(['title-container'])
  expect(errors).toEqual([])
  await close()
})

test('a detach while the attach is still mounting unmounts the scene once its mount is done', async () => {
  const { page, errors, close } = await openTitle()
  await page.route('**/assets/scenes/badge.js', async (route) => {
    await new Promise((r) => setTimeout(r, 400))
    await route.continue()
  })
  await page.evaluate(async () => {
    const attaching = SceneManager.AttachScene('hud', '#app')
    await new Promise((r) => setTimeout(r, 150)) // hud rendered, waiting for badge
    SceneManager.DetachScene('hud')
    await attaching
    await new Promise((r) => setTimeout(r, 50))
  })
  const after = await probe(page)
  expect(after.trace).toEqual(['hud.enter', 'badge.enter', 'badge.start', 'hud.start', 'hud.exit', 'badge.exit'])
  expect(after.live).toEqual([])
  expect(await page.locator('.hud-container').count()).toBe(0)
  expect(errors).toEqual([])
  await close()
})
