import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame, type GamePage } from '../support/gamePage'
import { testScenes } from '../fixtures/testScenes'

// A game with the narrative module on: the "story" scene reveals the chapter "tale" into its text box,
// shows the choices as buttons, and the chapter's markup plays a sound, sets variables and switches
// to the "ending" scene.

/** A tenth of a second of a quiet tone, as a 16-bit mono WAV file. */
function toneWav(): Uint8Array {
  const rate = 8000
  const samples = 800
  const bytes = new Uint8Array(44 + samples * 2)
  const view = new DataView(bytes.buffer)
  const text = (at: number, s: string) => [...s].forEach((c, k) => view.setUint8(at + k, c.charCodeAt(0)))
  text(0, 'RIFF')
  view.setUint32(4, 36 + samples * 2, true)
  text(8, 'WAVE')
  text(12, 'fmt ')
  view.setUint32(16, 16, true)
  view.setUint16(20, 1, true)
  view.setUint16(22, 1, true)
  view.setUint32(24, rate, true)
  view.setUint32(28, rate * 2, true)
  view.setUint16(32, 2, true)
  view.setUint16(34, 16, true)
  text(36, 'data')
  view.setUint32(40, samples * 2, true)
  for (let k = 0; k < samples; k++) view.setInt16(44 + k * 2, Math.round(2000 * Math.sin((k / rate) * 2 * Math.PI * 440)), true)
  return bytes
}

// Long enough (about eight seconds at 30 ms a character) that the test's click lands mid-reveal.
const LONG_ROAD = 'The road splits here, one way down to the river and its mills, the other up into the hills where the old watchtower still stands against the wind and the rain, and the night is coming on fast.'
const FIRST_SECTION = `Welcome, <i>x</i>. ${LONG_ROAD}`
const TALE = {
  name: 'Tale',
  nodes: [
    {
      id: 'start',
      isStartNode: true,
      content:
        `{set($met_guide, true)}{set($gold, $gold + 5)}Welcome, {$title}. ${LONG_ROAD}[AwaitClick()]\n` +
        'Which way?\n[LinkOption(left, Go left)]\n[LinkOption(right, Go right)]',
    },
    { id: 'left', content: 'A bell rings. [SFX(ding)]The path goes on.' },
    { id: 'right', content: 'You walk away.[SwitchScene(ending, 0)]' },
  ],
  id: 'tale-id',
  tags: [],
}

// Records the audio graph as it is built: every connection and every buffer source started.
const AUDIO_RECORDER = `(() => {
  const ids = new WeakMap();
  let next = 0;
  const label = (n) => { if (!ids.has(n)) ids.set(n, n.constructor.name + '#' + ++next); return ids.get(n); };
  window.__audioEdges = [];
  window.__audioStarted = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, ...rest) {
    window.__audioEdges.push([label(this), dest instanceof AudioNode ? label(dest) : 'param']);
    return connect.call(this, dest, ...rest);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.__audioStarted.push({ node: label(this), duration: this.buffer ? this.buffer.duration : 0 });
    return start.apply(this, args);
  };
})();`

let browser: Browser
let game: RunningGame

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildGame({
    narrative: true,
    scenes: testScenes('story', 'ending'),
    startScene: 'story',
    variables: { gold: 10, title: '<i>x</i>' },
    files: {
      'assets/chapters/tale.zvcp': JSON.stringify(TALE, null, 2),
      'assets/audio/sfx/ding.wav': toneWav(),
    },
  })
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

/** What the reader sees in the text box: its text without the hidden rest of the word being revealed. */
const visibleText = (page: Page) =>
  page.evaluate(() => {
    const copy = document.querySelector('.scene-story_text')!.cloneNode(true) as Element
    copy.querySelectorAll('span').forEach((s) => {
      if ((s as HTMLElement).style.visibility === 'hidden') s.remove()
    })
    return copy.textContent ?? ''
  })

const trace = (page: Page) => page.evaluate(() => (window as unknown as { __trace: string[] }).__trace)

async function playStory(): Promise<GamePage> {
  const opened = await openGame(browser, game)
  await opened.page.addInitScript(AUDIO_RECORDER)
  await opened.page.reload()
  await expect.poll(() => mountedScenes(opened.page), { timeout: 10_000 }).toEqual(['story-container'])
  return opened
}

describe('a chapter played in a game', () => {
  test('the node reveals progressively; a click completes the section, the next continues; markup variables reach the Store', async () => {
    const { page, errors, close } = await playStory()
    await expect.poll(() => visibleText(page), { timeout: 10_000 }).toMatch(/^W/)
    const partial = await visibleText(page)
    expect(partial.length).toBeLessThan(FIRST_SECTION.length)
    expect(FIRST_SECTION.startsWith(partial)).toBe(true)
    await expect.poll(async () => (await visibleText(page)).length).toBeGreaterThan(partial.length)

    expect(await page.evaluate(() => [Store.Get('gold'), Store.Get('met_guide')])).toEqual([15, true])
    // The Store value "<i>x</i>" is shown as those characters, not as an italic element.
    expect(await page.locator('.scene-story_text i').count()).toBe(0)

    expect(await trace(page)).not.toContain('waiting')
    await page.click('.scene-story_text')
    await expect.poll(() => visibleText(page)).toBe(FIRST_SECTION)
    await expect.poll(() => trace(page)).toContain('waiting')
    expect(await page.locator('.story-option').count()).toBe(0)

    await page.click('.scene-story_text')
    await expect.poll(() => page.locator('.story-option').allTextContents(), { timeout: 10_000 }).toEqual(['Go left', 'Go right'])
    expect(await visibleText(page)).toBe(`${FIRST_SECTION}Which way?\n`)
    expect(errors).toEqual([])
    await close()
  })

  test('choosing an option reveals its node, whose action plays a sound through the sfx bus', async () => {
    const { page, errors, close } = await playStory()
    await page.evaluate(() => {
      const w = window as unknown as { __sfx: unknown[] }
      w.__sfx = []
      AudioManager.Register('SFXPlayed', (name: unknown) => void w.__sfx.push(name))
    })
    await page.click('.scene-story_text') // completes the first section
    await expect.poll(() => trace(page)).toContain('waiting')
    await page.click('.scene-story_text')
    await page.locator('.story-option', { hasText: 'Go left' }).click({ timeout: 10_000 })
    await expect.poll(() => visibleText(page), { timeout: 10_000 }).toBe('A bell rings. The path goes on.')
    expect(await page.locator('.story-option').count()).toBe(0)

    await expect.poll(() => page.evaluate(() => (window as unknown as { __sfx: unknown[] }).__sfx)).toEqual(['ding'])
    const graph = await page.evaluate(() => {
      const w = window as unknown as { __audioEdges: [string, string][]; __audioStarted: { node: string; duration: number }[] }
      return { edges: w.__audioEdges, started: w.__audioStarted, isContext: AudioManager.ctx instanceof AudioContext }
    })
    expect(graph.isContext).toBe(true)
    const into = (target: string) => graph.edges.filter(([, to]) => to === target).map(([from]) => from)
    const destination = graph.edges.find(([, to]) => to.startsWith('AudioDestinationNode'))!
    const master = destination[0]
    const [music, sfx, ambient, voice] = into(master)
    expect([music, sfx, ambient, voice].every((n) => n.startsWith('GainNode'))).toBe(true)
    expect(graph.started).toHaveLength(1)
    expect(graph.started[0].duration).toBeCloseTo(0.1, 2)
    expect(into(sfx)).toEqual([graph.started[0].node])
    expect(errors).toEqual([])
    await close()
  })

  test('SwitchScene in the markup switches the game to that scene', async () => {
    const { page, errors, close } = await playStory()
    await page.click('.scene-story_text')
    await expect.poll(() => trace(page)).toContain('waiting')
    await page.click('.scene-story_text')
    await page.locator('.story-option', { hasText: 'Go right' }).click({ timeout: 10_000 })
    await expect.poll(() => page.evaluate(() => SceneManager.GetCurrentScene()), { timeout: 10_000 }).toBe('ending')
    await expect.poll(() => mountedScenes(page), { timeout: 10_000 }).toEqual(['ending-container'])
    expect(await trace(page)).toEqual(expect.arrayContaining(['story.exit', 'ending.start']))
    expect(errors).toEqual([])
    await close()
  })
})
