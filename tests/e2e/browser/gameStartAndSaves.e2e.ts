import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { testScenes } from '../fixtures/testScenes'

let browser: Browser
let game: RunningGame
let plainGame: RunningGame

beforeAll(async () => {
  browser = await launchChromium()
  plainGame = await buildGame({
    scenes: testScenes('title', 'gallery', 'hud', 'badge'),
    startScene: 'title',
    variables: { gold: 10 },
  })
  game = await buildGame({
    scenes: testScenes('logo', 'title', 'gallery', 'hud', 'badge', '2nd-act'),
    splashScreens: [{ scene: 'logo', autoAdvanceSeconds: 1 }],
    startScene: 'title',
    variables: { gold: 10 },
  })
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
  await plainGame?.close()
})

const trace = (page: Page) => page.evaluate(() => (window as unknown as { __trace: string[] }).__trace.splice(0))

async function waitForScene(page: Page, root: string, timeout = 10_000) {
  await expect.poll(() => mountedScenes(page), { timeout }).toEqual([root])
}

test('the splash scene auto-advances to the start scene, which starts a fresh autosave stack', async () => {
  const { page, errors, consoleLines, close } = await openGame(browser, game)
  await waitForScene(page, 'logo-container')
  const splashAt = await page.evaluate(() => performance.now())
  await waitForScene(page, 'title-container')
  // auto-advance after 1 s, then the start scene's fade-out and hold of 1 s each
  expect((await page.evaluate(() => performance.now())) - splashAt).toBeGreaterThan(2500)
  expect(await trace(page)).toEqual(['logo.enter', 'logo.exit', 'title.enter', 'title.start'])

  const texts = consoleLines.map((l) => l.text)
  const cleared = texts.findIndex((t) => t.endsWith('Clearing autosave stack'))
  expect(cleared).toBeGreaterThan(texts.findIndex((t) => t.endsWith('Store set: scene = logo')))
  expect(cleared).toBeLessThan(texts.findIndex((t) => t.endsWith('Store set: scene = title')))

  // the only autosave is the start scene's entry: loading it re-enters the start scene as it was
  await page.evaluate(() => Store.Set('gold', 99))
  await page.evaluate(() => SaveManager.LoadAutoSave())
  await expect.poll(() => trace(page), { timeout: 5000 }).toEqual(['title.exit', 'title.enter', 'title.start'])
  expect(await page.evaluate(() => [Store.Get('gold'), SaveManager.HasAutoSave()])).toEqual([10, true])
  expect(errors).toEqual([])
  await close()
})

test('a switch during the splash cancels its auto-advance', async () => {
  const { page, errors, close } = await openGame(browser, game)
  await waitForScene(page, 'logo-container')
  await page.evaluate(() => SceneManager.SwitchScene('2nd-act', 0))
  await page.evaluate(() => new Promise((r) => setTimeout(r, 3500)))
  expect(await mountedScenes(page)).toEqual(['2nd-act-container'])
  expect(errors).toEqual([])
  await close()
})

test('Save and Load round-trip through local storage and survive a reload; corrupt slots read as empty', async () => {
  const { page, errors, consoleLines, close } = await openGame(browser, plainGame)
  await waitForScene(page, 'title-container', 15_000)

  await page.evaluate(() => {
    Store.Set('gold', 5)
    SaveManager.Save(2)
  })
  const record = JSON.parse((await page.evaluate(() => localStorage.getItem('myGame_slot_2')))!)
  expect(record).toMatchObject({ version: '1.0.0', state: { gold: 5, scene: 'title', paused: false } })
  expect(typeof record.timestamp).toBe('number')

  await page.evaluate(() => {
    Store.Set('gold', 9)
    return SceneManager.SwitchScene('gallery', 0)
  })
  await trace(page)
  // Load answers at once; the switch back uses the default fade
  const loaded = await page.evaluate(() => [SaveManager.Load(2), SceneManager.GetCurrentScene(), Store.Get('gold')])
  expect(loaded).toEqual([true, 'title', 5])
  expect(await mountedScenes(page)).toEqual(['gallery-container'])
  await waitForScene(page, 'title-container')
  // the scene that was really on screen is the one that left
  expect(await trace(page)).toEqual(['gallery.exit', 'hud.exit', 'badge.exit', 'title.enter', 'title.start'])
  expect(await page.evaluate(() => (window as unknown as { __liveEngines: unknown[] }).__liveEngines.length)).toBe(0)

  await page.reload()
  await waitForScene(page, 'title-container', 15_000)
  const info = await page.evaluate(() => [
    SaveManager.Exists(2),
    SaveManager.GetSlotInfo(2),
    SaveManager.GetSlotInfo(3),
    Store.Get('gold'),
  ])
  expect(info[0]).toBe(true)
  expect(info[1]).toMatchObject({ scene: 'title' })
  expect(typeof (info[1] as { date: string }).date).toBe('string')
  expect(info.slice(2)).toEqual([null, 10])

  await page.evaluate(() => localStorage.setItem('myGame_slot_3', '{"version":"1.0.0","timest'))
  expect(await page.evaluate(() => [SaveManager.GetSlotInfo(3), SaveManager.Load(3), Store.Get('gold')])).toEqual([
    null,
    false,
    10,
  ])
  expect(consoleLines.some((l) => l.type === 'error' && l.text.includes('Unreadable save slot 3'))).toBe(true)
  expect(consoleLines.some((l) => l.type === 'error' && l.text.includes('Failed to load save slot 3'))).toBe(true)
  expect(errors).toEqual([])
  await close()
})

test('Application in a browser: platform, addresses opened without access to the game, fullscreen from a click', async () => {
  const { page, errors, close } = await openGame(browser, plainGame)
  await waitForScene(page, 'title-container', 15_000)
  expect(await page.evaluate(() => Application.GetPlatform())).toBe('web')

  const popupPromise = page.waitForEvent('popup')
  await page.evaluate(() => Application.OpenURL(`${location.origin}/style.css`))
  const popup = await popupPromise
  await popup.waitForLoadState()
  expect(await popup.evaluate(() => window.opener)).toBeNull()
  await popup.close()

  let popups = 0
  page.on('popup', () => popups++)
  await page.evaluate(() => Application.OpenURL('javascript:alert(1)'))
  await page.evaluate(() => new Promise((r) => setTimeout(r, 300)))
  expect(popups).toBe(0)

  await page.evaluate(() => {
    const b = document.createElement('button')
    b.id = 'fs'
    b.style.cssText = 'position:fixed;left:0;top:0;z-index:1000'
    b.textContent = 'fullscreen'
    b.onclick = () => Application.ToggleFullscreen()
    document.body.appendChild(b)
  })
  await page.click('#fs')
  await expect.poll(() => page.evaluate(() => Application.IsFullscreen())).toBe(true)
  await page.evaluate(() => Application.ExitFullscreen())
  await expect.poll(() => page.evaluate(() => Application.IsFullscreen())).toBe(false)
  expect(errors).toEqual([])
  await close()
})
