// Scenes compiled by the build's scene compiler, played by the real runtime in Chromium.
import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, sceneFileText, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { makeNode } from '@/scenes/nodeDefaults'
import type { SceneNode } from '@/scenes/sceneTypes'

const HOSTILE = 'Say "hi" \\ `tick` ${x} </script> \u2028 done'

function node(type: string, id: string, props: Record<string, unknown> = {}, over: Partial<SceneNode> = {}): SceneNode {
  const n = makeNode(type as never)
  return { ...n, id, name: id, props: { ...n.props, ...props }, ...over }
}

function scene(children: SceneNode[], props: Record<string, unknown>): { root: SceneNode } {
  return { root: { ...makeNode('container'), id: '__root__', name: 'Scene', props, children } }
}

const keyframes = (a: number, b: number) => [
  { id: 'k0', time: 0, value: a, easeOut: [0, 0, 1, 1] },
  { id: 'k1', time: 1, value: b, easeOut: [0, 0, 1, 1] },
]

// "title": every kind of wiring the compiler writes that the runtime present so far can play.
const title = scene(
  [
    node('container', 'panel', { background: '#203040', layout: 'row', gap: 4, css: ['border-radius: 3px'], events: [{ event: 'click', handler: 'picked("panel", 1)' }] }, { x: 40, y: 30, w: 400, h: 200 }),
    node('text', 'caption', { content: HOSTILE, color: 'rgb(255, 0, 0)', fontSize: 18 }, { x: 10, y: 250, w: 600, h: 40 }),
    node('button', 'go', { action: 'runAction', actionTarget: 'choose(2, "b")' }, { x: 500, y: 20 }),
    node('slider', 'volume', { action: 'setVolume(\'music\')', actionEnd: 'committed' }, { x: 500, y: 120 }),
    node('container', 'secret', {}, { visible: false }),
    node('container', 'x"y', { referenceable: true }, { x: 700, y: 300, w: 10, h: 10 }),
    node(
      'animator',
      'pulse',
      {
        animatedProperties: {
          clips: [
            {
              id: 'ancl-beat',
              name: 'beat',
              durationMs: 300,
              iterationCount: 3,
              fillMode: 'forwards',
              events: [{ id: 'ane-1', time: 0.5, handler: 'beat(7)' }],
              properties: [
                { id: 'anp-x', property: 'x', enabled: true, targetNodeId: null, keyframes: keyframes(0, 100) },
                { id: 'anp-o', property: 'opacity', enabled: true, targetNodeId: 'dot', keyframes: keyframes(0.2, 1) },
              ],
            },
            {
              id: 'ancl-slow',
              name: 'slow',
              durationMs: 20000,
              iterationCount: 'infinite',
              fillMode: 'forwards',
              events: [],
              properties: [{ id: 'anp-r', property: 'rotation', enabled: true, targetNodeId: null, keyframes: keyframes(0, 360) }],
            },
          ],
          defaultClipId: 'ancl-beat',
        },
      },
      { x: 300, y: 400, children: [node('container', 'dot', {}, { x: 0, y: 0, w: 20, h: 20 })] },
    ),
    node('scene', 'inst', { scenePath: 'assets/sub scenes/2nd Panel.zvsc', varValues: { title: HOSTILE } }, { x: 800, y: 0, w: 300, h: 200 }),
  ],
  {
    bgColor: '#101018',
    script: [
      'onEnter() { window.trace("title.enter"); },',
      'onStart() { window.trace("title.start"); },',
      'picked(...a) { this.calls.push(["picked", ...a.map((v) => (v instanceof Event ? v.type : v))]); },',
      'choose(...a) { this.calls.push(["choose", ...a]); },',
      'setVolume(...a) { this.calls.push(["setVolume", ...a]); },',
      'committed(...a) { this.calls.push(["committed", ...a]); },',
      'beat(n) { this.beats.push([n, Math.round(performance.now())]); },',
      'calls: [],',
      'beats: [],',
    ].join('\n'),
  },
)

const panel = scene([node('text', 'label', { referenceable: true, content: '' }, { x: 0, y: 0, w: 300, h: 40 })], {
  sceneVars: [{ key: 'title', type: 'string', default: 'untitled' }],
  script: 'onEnter() { window.trace("panel.enter"); this.dom.label.textContent = this.getLocalVar("title"); },\nonStart() { window.trace("panel.start"); },',
})

let browser: Browser
let game: RunningGame

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildGame({ scenes: { title: sceneFileText(title), '2nd Panel': sceneFileText(panel) }, startScene: 'title' })
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

async function openTitle() {
  const opened = await openGame(browser, game)
  await expect.poll(() => mountedScenes(opened.page), { timeout: 10_000 }).toEqual(['title-container'])
  return opened
}

const inPage = <T>(page: Page, fn: () => T) => page.evaluate(fn) as Promise<T>

test('the start scene mounts with its DOM, CSS, sub-scene and hooks', async () => {
  const { page, errors, close } = await openTitle()
  // The root is in the DOM before the sub-scene's script has loaded; the hooks follow it.
  await expect.poll(() => page.evaluate(() => (window as unknown as { __trace: string[] }).__trace), { timeout: 10_000 }).toEqual([
    'title.enter',
    'panel.enter',
    'panel.start',
    'title.start',
  ])
  const facts = await page.evaluate(() => {
    const s = SceneManager.GetScene('title')
    const box = (el: Element) => {
      const cs = getComputedStyle(el)
      return { position: cs.position, left: cs.left, top: cs.top, width: cs.width, display: cs.display, bg: cs.backgroundColor, radius: cs.borderTopLeftRadius, flex: cs.flexDirection }
    }
    return {
      domKeys: Object.keys(s.dom),
      panel: box(document.querySelector('.scene-panel')!),
      secret: getComputedStyle(document.querySelector('.scene-secret')!).display,
      caption: document.querySelector('.scene-caption')!.textContent,
      captionColour: getComputedStyle(document.querySelector('.scene-caption')!).color,
      quotedId: s.dom['x_y']?.dataset.nodeId,
      label: document.querySelector('.scene-inst .scene-label')?.textContent,
      subVars: SceneManager.GetScene('2nd_panel').vars,
      attached: s.attachedScenes.length,
      rootBg: getComputedStyle(s.root).backgroundColor,
    }
  })
  // Only referenceable nodes and nodes the mount drives are in this.dom.
  expect(facts.domKeys).toEqual(['root', 'x_y', 'pulse', 'inst'])
  expect(facts.panel).toEqual({ position: 'absolute', left: '40px', top: '30px', width: '400px', display: 'flex', bg: 'rgb(32, 48, 64)', radius: '3px', flex: 'row' })
  expect(facts.secret).toBe('none')
  expect(facts.caption).toBe(HOSTILE)
  expect(facts.captionColour).toBe('rgb(255, 0, 0)')
  expect(facts.quotedId).toBe('x"y')
  expect(facts.label).toBe(HOSTILE)
  expect(facts.subVars).toEqual({ title: HOSTILE })
  expect(facts.attached).toBe(1)
  expect(facts.rootBg).toBe('rgb(16, 16, 24)')
  expect(errors).toEqual([])
  await close()
})

test('handlers fire with their arguments', async () => {
  const { page, errors, close } = await openTitle()
  await page.locator('.scene-panel').click({ position: { x: 5, y: 5 } })
  await page.locator('.scene-go').click()
  await page.evaluate(() => {
    const slider = document.querySelector('.scene-volume') as HTMLInputElement
    slider.value = '80'
    slider.dispatchEvent(new Event('input'))
    slider.dispatchEvent(new Event('change'))
  })
  expect(await inPage(page, () => SceneManager.GetScene('title').calls)).toEqual([
    ['picked', 'panel', 1, 'click'],
    ['choose', 2, 'b'],
    ['setVolume', 80, 'music'],
    ['committed', 80],
  ])
  expect(errors).toEqual([])
  await close()
})

test('the autoplay clip animates its layers and fires its marker once per cycle', async () => {
  const { page, errors, close } = await openTitle()
  const playing = await page.evaluate(() => {
    const el = SceneManager.GetScene('title').dom.pulse as HTMLElement
    const layer = el.querySelector('.scene-pulse-clip-ancl-beat-layer-0')!
    const wrapper = document.querySelector('.scene-dot')!.parentElement!
    return {
      classes: [...el.classList],
      layerAnimation: getComputedStyle(layer).animationName,
      layerIterations: getComputedStyle(layer).animationIterationCount,
      wrapperClass: wrapper.className,
      wrapperAnimation: getComputedStyle(wrapper).animationName,
    }
  })
  expect(playing).toEqual({
    classes: ['scene-pulse', 'scene-pulse--playing-ancl-beat'],
    layerAnimation: 'zvanim-pulse-ancl-beat-anp-x',
    layerIterations: '3',
    wrapperClass: 'scene-pulse-clip-ancl-beat-layer-1',
    wrapperAnimation: 'zvanim-pulse-ancl-beat-anp-o',
  })
  // Three cycles of 300 ms: three beats about 300 ms apart, then none.
  await expect.poll(() => inPage(page, () => SceneManager.GetScene('title').beats.length), { timeout: 5000 }).toBe(3)
  await page.waitForTimeout(700)
  const beats = (await inPage(page, () => SceneManager.GetScene('title').beats)) as [number, number][]
  expect(beats.map((b) => b[0])).toEqual([7, 7, 7])
  for (const gap of [beats[1][1] - beats[0][1], beats[2][1] - beats[1][1]]) {
    expect(gap).toBeGreaterThan(200)
    expect(gap).toBeLessThan(450)
  }
  // At the end the forwards fill holds the last keyframe.
  const transform = await page.evaluate(() => getComputedStyle(document.querySelector('.scene-pulse-clip-ancl-beat-layer-0')!).transform)
  expect(transform).toBe('matrix(1, 0, 0, 1, 100, 0)')
  expect(errors).toEqual([])
  await close()
})

test('scripts switch, pause and stop clips by name', async () => {
  const { page, errors, close } = await openTitle()
  const states = await page.evaluate(() => {
    const el = SceneManager.GetScene('title').dom.pulse
    const layer = (i: number, clip = 'slow') => el.querySelector(`.scene-pulse-clip-ancl-${clip}-layer-${i}`)!
    const out: Record<string, unknown> = {}
    el.play('slow')
    out.afterPlay = [[...el.classList], getComputedStyle(layer(0)).animationName, getComputedStyle(layer(0, 'beat')).animationName]
    el.pause()
    out.paused = getComputedStyle(layer(0)).animationPlayState
    el.resume()
    out.resumed = getComputedStyle(layer(0)).animationPlayState
    el.stop()
    out.stopped = [[...el.classList], getComputedStyle(layer(0)).animationName]
    return out
  })
  expect(states).toEqual({
    afterPlay: [['scene-pulse', 'scene-pulse--playing-ancl-slow'], 'zvanim-pulse-ancl-slow-anp-r', 'none'],
    paused: 'paused',
    resumed: 'running',
    stopped: [['scene-pulse'], 'none'],
  })
  expect(errors).toEqual([])
  await close()
})
