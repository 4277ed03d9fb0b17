import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { launchChromium, repoRoot, screenshot } from '../support/browser'
import { openGame, type GamePage } from '../support/gamePage'
import { buildProjectGame, type BuiltGame } from '../support/builtGame'

// The "Basic Narrative" template, built by the real build pipeline and played: its scene reveals the
// example chapter in the template's fonts and styles, waits for clicks with the arrow showing, offers
// the choices of a passage as buttons and follows links.

let browser: Browser
let game: BuiltGame
let played: GamePage

const text = (page: Page) => page.locator('.scene-story_text').innerText()
const visibleOptions = (page: Page) =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll('.scene-options > button'))
      .filter((b) => !b.classList.contains('zv-hidden'))
      .map((b) => (b as HTMLElement).innerText.trim()),
  )

/** Files the game asked for and did not get (the browser's own icon request aside). */
const failedFiles = (page: Page) =>
  page.evaluate(() =>
    (performance.getEntriesByType('resource') as (PerformanceResourceTiming & { responseStatus: number })[])
      .filter((e) => e.responseStatus >= 400 && !e.name.endsWith('/favicon.ico'))
      .map((e) => e.name),
  )

/** Clicks the text box (skip, then continue) until the condition holds. */
async function clickUntil(page: Page, done: () => Promise<boolean>, what: string) {
  const until = Date.now() + 30_000
  while (!(await done())) {
    if (Date.now() > until) throw new Error(`never reached: ${what}; text is "${await text(page)}"`)
    await page.locator('.scene-story_text').click({ force: true })
    await page.waitForTimeout(120)
  }
}

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildProjectGame(path.join(repoRoot, 'project-templates/basic_narrative'))
  played = await openGame(browser, game)
})

afterAll(async () => {
  await played?.close()
  await game?.close()
  await browser?.close()
})

describe('Basic Narrative', () => {
  test('reveals the example chapter letter by letter and waits for a click with the arrow showing', async () => {
    const { page } = played
    await page.waitForFunction(() => document.querySelector('.scene-story_text')?.textContent?.startsWith('Welcome'), null, { timeout: 15_000 })
    const early = await text(page)
    // Still typing: the first section is far from complete.
    expect(early.length).toBeLessThan(60)
    await page.waitForFunction(() => !document.querySelector('.scene-continue_indicator')?.classList.contains('zv-hidden'), null, { timeout: 15_000 })
    expect(await text(page)).toContain('a tour of the markup that chapters are written in.')
    expect(await page.locator('.scene-story_text .style-strong').first().innerText()).toBe('Basic Narrative')
    // The styles and fonts of the project reach the game: Mulish for all text, the strong colour.
    await page.evaluate(() => document.fonts.ready)
    expect(await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family).sort())).toContain('Mulish-400')
    expect(await page.locator('.scene-story_text').evaluate((el) => getComputedStyle(el).fontFamily)).toContain('Mulish-400')
    expect(await page.locator('.scene-story_text .style-strong').first().evaluate((el) => getComputedStyle(el).color)).toBe('rgb(127, 211, 226)')
    expect(await visibleOptions(page)).toEqual([])

    await page.locator('.scene-story_text').click()
    await page.waitForFunction(() => document.querySelector('.scene-continue_indicator')?.classList.contains('zv-hidden'))
    await screenshot(page, 'template-basic-narrative-start')
  })

  test('offers the passage choices as buttons, and a chosen one reveals its passage', async () => {
    const { page } = played
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the first choices')
    expect(await visibleOptions(page)).toEqual(['Links and options', 'Waiting for clicks', 'Pauses and text speed', 'Styles and fonts'])
    expect(await text(page)).toContain('Where would you like to start?')
    await screenshot(page, 'template-basic-narrative-options')

    await page.getByRole('button', { name: 'Links and options' }).click()
    expect(await visibleOptions(page)).toEqual([])
    await page.waitForFunction(() => document.querySelector('.scene-story_text')?.textContent?.startsWith('A link'))
  })

  test('a link in the passage leads to its node; fewer choices leave the other buttons hidden', async () => {
    const { page } = played
    await page.locator('.scene-story_text .style-link').waitFor()
    await page.locator('.scene-story_text .style-link').click()
    await page.waitForFunction(() => document.querySelector('.scene-story_text')?.textContent?.startsWith('You followed a link!'))
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the choices after the link')
    expect(await visibleOptions(page)).toEqual(['Waiting for clicks', 'Back to the start'])
  })

  test('pauses, text speed and the auto link play through to the next node', async () => {
    const { page } = played
    await page.getByRole('button', { name: 'Waiting for clicks' }).click()
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the choices after the click waits')
    expect(await text(page)).toContain('so the next section starts on a fresh page')
    // The clearing wait wiped what came before it.
    expect(await text(page)).not.toContain('A click wait splits a node')

    await page.getByRole('button', { name: 'Pauses and text speed' }).click()
    await clickUntil(page, async () => (await text(page)).includes('and here we are'), 'the node the auto link leads to')
    await clickUntil(page, async () => (await visibleOptions(page)).length > 0, 'the choices after the auto link')
    expect(await page.evaluate(() => Store.Get('wait_time'))).toBe(4.5)
    expect(played.errors).toEqual([])
    expect(await failedFiles(page)).toEqual([])
    expect(played.consoleLines.filter((l) => (l.type === 'error' || l.type === 'warning') && !l.text.startsWith('Failed to load resource'))).toEqual([])
  })
})
