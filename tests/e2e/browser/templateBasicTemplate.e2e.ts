import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { launchChromium, repoRoot, screenshot } from '../support/browser'
import { mountedScenes, openGame, type GamePage } from '../support/gamePage'
import { buildProjectGame, type BuiltGame } from '../support/builtGame'

// The "Basic Template" template, built by the real build pipeline and played: the product splash,
// then from the main menu into the game, where the Narrative sub-scene reveals the example chapter
// with Mira's pictures from the character registry, the Option Buttons sub-scene offers the
// choices, and the Settings Panel changes the volumes.

let browser: Browser
let game: BuiltGame
let played: GamePage

const dialogue = (page: Page) => page.locator('.scene-dialogue_text').innerText()
const isShown = (page: Page, selector: string) =>
  page.evaluate((s) => {
    const el = document.querySelector(s)
    return !!el && !el.closest('.zv-hidden')
  }, selector)
const visibleOptions = (page: Page) =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll('[class*="scene-option_"]'))
      .filter((b) => b.tagName === 'BUTTON' && !b.classList.contains('zv-hidden'))
      .map((b) => (b as HTMLElement).innerText.trim()),
  )
const portrait = (page: Page, side: 'left' | 'right') =>
  page.evaluate((s) => {
    const img = document.querySelector(`.scene-portrait_${s}`) as HTMLImageElement
    return { src: new URL(img.src).pathname, shown: !img.closest('.zv-hidden'), loaded: img.complete && img.naturalWidth > 0 }
  }, side)

/** Clicks the text box (skip, then continue) until the condition holds. */
async function clickUntil(page: Page, done: () => Promise<boolean>, what: string) {
  const until = Date.now() + 30_000
  while (!(await done())) {
    if (Date.now() > until) throw new Error(`never reached: ${what}; text is "${await dialogue(page)}"`)
    await page.locator('.scene-dialogue_text').click({ force: true })
    await page.waitForTimeout(120)
  }
}

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildProjectGame(path.join(repoRoot, 'project-templates/basic_template'))
  played = await openGame(browser, game)
})

afterAll(async () => {
  await played?.close()
  await game?.close()
  await browser?.close()
})

describe('Basic Template', () => {
  test("the page's icon is the project's icon, linked from the page and served beside it", async () => {
    const { page } = played
    const href = await page.evaluate(() => (document.querySelector('link[rel="icon"]') as HTMLLinkElement | null)?.href ?? null)
    expect(href).not.toBeNull()
    const served = await page.evaluate(async (url) => {
      const answer = await fetch(url)
      return { status: answer.status, bytes: Array.from(new Uint8Array(await answer.arrayBuffer())) }
    }, href!)
    expect(served.status).toBe(200)
    const icon = fs.readFileSync(path.join(repoRoot, 'project-templates/basic_template/assets/images/Icon.png'))
    expect(Buffer.from(served.bytes).equals(icon)).toBe(true)
  })

  test('after the product splash, the main menu offers Start and Settings, and no Quit in a browser', async () => {
    const { page } = played
    await page.waitForFunction(() => document.querySelector('#scene-container > .zarvok_splash-container'), null, { timeout: 15_000 })
    await page.getByRole('button', { name: 'Start' }).waitFor({ timeout: 20_000 })
    expect(await mountedScenes(page)).toEqual(['main_menu-container'])
    await page.evaluate(() => document.fonts.ready)
    expect(await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family))).toEqual(
      expect.arrayContaining(['JetBrainsMono-400', 'JetBrainsMono-700']),
    )
    expect(await page.locator('.scene-version_label').innerText()).toBe('v1.0.0')
    expect(await isShown(page, '.scene-quit_button')).toBe(false)
    await screenshot(page, 'template-basic-template-menu')
  })

  test('the settings panel of the menu sets and keeps the master volume', async () => {
    const { page } = played
    await page.getByRole('button', { name: 'Settings' }).click()
    await page.locator('.scene-settings_layer').waitFor()
    expect(await isShown(page, '.scene-quit_to_menu')).toBe(false)
    expect(await page.locator('.scene-master_value').innerText()).toBe('100%')

    await page.locator('.scene-master_volume').fill('35')
    expect(await page.evaluate(() => AudioManager.GetMasterVolume())).toBeCloseTo(0.35)
    expect(await page.locator('.scene-master_value').innerText()).toBe('35%')
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('audioSettings'))) ?? '{}').master).toBeCloseTo(0.35)
    await screenshot(page, 'template-basic-template-settings')

    await page.getByRole('button', { name: 'Back', exact: true }).click()
    expect(await isShown(page, '.scene-settings_layer')).toBe(false)
  })

  test('Start leads into the game, where Mira speaks with her picture from the character registry', async () => {
    const { page } = played
    await page.getByRole('button', { name: 'Start' }).click()
    await page.waitForFunction(() => document.querySelector('.scene-dialogue_text')?.textContent?.startsWith('Oh, hello'), null, { timeout: 15_000 })
    expect(await mountedScenes(page)).toEqual(['game-container'])
    expect(await page.locator('.scene-name_text').innerText()).toBe('Mira')
    expect(await portrait(page, 'left')).toEqual({ src: '/assets/characters/mira/mira_idle.png', shown: true, loaded: true })
    expect(await isShown(page, '.scene-portrait_right')).toBe(false)
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the questions')
    expect(await visibleOptions(page)).toEqual([
      'How is this screen made?',
      'How do characters work?',
      'What does the corner button do?',
      "Nothing, I'm ready to start!",
    ])
    await screenshot(page, 'template-basic-template-game')
  })

  test('a chosen option shows the variant, moves Mira across, and narration hides the name tag', async () => {
    const { page } = played
    await page.getByRole('button', { name: 'How do characters work?' }).click()
    await page.waitForFunction(() => document.querySelector('.scene-dialogue_text')?.textContent?.startsWith('Hold on'))
    expect(await visibleOptions(page)).toEqual([])
    expect((await portrait(page, 'left')).src).toBe('/assets/characters/mira/mira_drawing.png')
    await screenshot(page, 'template-basic-template-variant')

    await clickUntil(page, async () => (await dialogue(page)).startsWith('Characters stand'), 'the move to the right')
    expect(await portrait(page, 'right')).toMatchObject({ src: '/assets/characters/mira/mira_idle.png', shown: true })
    expect((await portrait(page, 'left')).shown).toBe(false)

    await clickUntil(page, async () => (await dialogue(page)).startsWith('A passage can also'), 'the narration')
    expect(await isShown(page, '.scene-name_box')).toBe(false)
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the choices after the characters')
    expect((await portrait(page, 'left')).shown).toBe(true)
  })

  test('the corner button opens the settings over the story, which waits; effects volume and full screen are set', async () => {
    const { page } = played
    await page.locator('.scene-settings_button').click()
    await page.locator('.scene-settings_layer').waitFor()
    expect(await isShown(page, '.scene-quit_to_menu')).toBe(true)
    expect(await page.evaluate(() => Doravizo.IsPaused())).toBe(true)
    // The volume set in the menu was kept.
    expect(await page.locator('.scene-master_value').innerText()).toBe('35%')

    await page.locator('.scene-effects_volume').fill('60')
    expect(await page.evaluate(() => AudioManager.GetSfxVolume())).toBeCloseTo(0.6)

    await page.getByLabel('Full screen').check()
    await expect.poll(() => page.evaluate(() => Application.IsFullscreen())).toBe(true)
    await page.getByLabel('Full screen').uncheck()
    await expect.poll(() => page.evaluate(() => Application.IsFullscreen())).toBe(false)
    await page.getByRole('button', { name: 'Back', exact: true }).click()
    expect(await page.evaluate(() => Doravizo.IsPaused())).toBe(false)
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('audioSettings'))) ?? '{}')).toMatchObject({ master: 0.35, sfx: 0.6 })
  })

  test('Escape opens and closes the settings; Quit to menu goes back to the main menu, and Start plays again', async () => {
    const { page } = played
    await page.keyboard.press('Escape')
    expect(await isShown(page, '.scene-settings_layer')).toBe(true)
    await page.keyboard.press('Escape')
    expect(await isShown(page, '.scene-settings_layer')).toBe(false)
    await page.locator('.scene-settings_button').click()
    await page.getByRole('button', { name: 'Quit to menu' }).click()
    await page.getByRole('button', { name: 'Start' }).waitFor({ timeout: 15_000 })
    await page.waitForFunction(() => document.querySelector('#scene-container > .main_menu-container'))
    expect(await mountedScenes(page)).toEqual(['main_menu-container'])

    // A second visit starts the chapter afresh, with the story's events wired once.
    await page.getByRole('button', { name: 'Start' }).click()
    await page.waitForFunction(() => document.querySelector('.scene-dialogue_text')?.textContent?.startsWith('Oh, hello'), null, { timeout: 15_000 })
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the questions again')
    expect(await visibleOptions(page)).toHaveLength(4)
    expect(played.errors).toEqual([])
    expect(played.consoleLines.filter((l) => (l.type === 'error' || l.type === 'warning') && !l.text.startsWith('Failed to load resource'))).toEqual([])
  })
})
