// Scenes built by the build that use the input, drag-and-drop and particle runtime.
import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildGame, sceneFileText, type RunningGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { makeNode } from '@/scenes/nodeDefaults'
import type { SceneNode } from '@/scenes/sceneTypes'

function node(type: string, id: string, props: Record<string, unknown>, over: Partial<SceneNode>): SceneNode {
  const n = makeNode(type as never)
  return { ...n, id, name: id, props: { ...n.props, ...props }, ...over }
}

function scene(children: SceneNode[], props: Record<string, unknown>): { root: SceneNode } {
  return { root: { ...makeNode('container'), id: '__root__', name: 'Scene', props, children } }
}

// A key to drag, a door that takes keys, a chest that takes coins and gems, red sparks, and key
// handlers registered on entry and removed on exit.
const workshop = scene(
  [
    node('container', 'door', { isDropZone: true, acceptGroups: 'key', onDropAction: 'placeItem("door", 2)' }, { x: 600, y: 100, w: 300, h: 300 }),
    node('container', 'chest', { isDropZone: true, acceptGroups: 'coin, gem', onDropAction: 'placeItem("chest")' }, { x: 950, y: 100, w: 250, h: 250 }),
    node('image', 'key', { src: 'assets/images/Key.svg', draggable: true, dragGroup: 'key' }, { x: 100, y: 100, w: 120, h: 120, referenceable: true }),
    node(
      'particles',
      'sparks',
      { prewarm: true, emissionRate: 60, sizeStart: 24, sizeEnd: 12, opacityEnd: 0.5, colorStart: '#ff0000', colorEnd: '#f00' },
      { x: 100, y: 400, w: 300, h: 200 },
    ),
  ],
  {
    bgColor: '#222034',
    script: [
      'onEnter() {',
      '  this.onSpace = (e) => trace("space " + e.code);',
      '  this.onLetterA = (e) => trace("a " + e.code);',
      '  InputManager.Register("KeyDown", "Space", this.onSpace);',
      '  InputManager.Register("KeyDown", "KeyA", this.onLetterA);',
      '},',
      'onExit() {',
      '  InputManager.Unregister("KeyDown", "Space", this.onSpace);',
      '  InputManager.Unregister("KeyDown", "KeyA", this.onLetterA);',
      '},',
      'placeItem(...args) { trace("drop " + JSON.stringify(args)); },',
    ].join('\n'),
  },
)

const yard = scene([], { bgColor: '#008751' })

let browser: Browser
let game: RunningGame

const KEY_IMAGE = `<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120"><rect width="120" height="120" fill="#ffcc00"/></svg>`

beforeAll(async () => {
  browser = await launchChromium()
  game = await buildGame({
    scenes: { workshop: sceneFileText(workshop), yard: sceneFileText(yard) },
    startScene: 'workshop',
    files: { 'assets/images/Key.svg': KEY_IMAGE },
  })
})
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

const takeTrace = (page: Page) =>
  page.evaluate(() => (window as unknown as { __trace: string[] }).__trace.splice(0))

async function openWorkshop() {
  const opened = await openGame(browser, game)
  await expect.poll(() => mountedScenes(opened.page), { timeout: 10_000 }).toEqual(['workshop-container'])
  // the boot fade's overlay catches the pointer until it has faded away
  await expect
    .poll(() => opened.page.evaluate(() => document.getElementById('fade-overlay')!.classList.contains('visible')))
    .toBe(false)
  await takeTrace(opened.page)
  return opened
}

async function box(page: Page, selector: string) {
  const b = await page.locator(selector).boundingBox()
  if (!b) throw new Error(`${selector} is not shown`)
  return b
}

test('a key press reaches the handler filtered for it and no other; leaving the scene unregisters both', async () => {
  const { page, errors, close } = await openWorkshop()
  await page.keyboard.press('Space')
  await page.keyboard.press('KeyB')
  await page.keyboard.press('KeyA')
  expect(await takeTrace(page)).toEqual(['space Space', 'a KeyA'])

  await page.keyboard.down('Space')
  expect(await page.evaluate(() => InputManager.IsKeyDown('Space'))).toBe(true)
  await page.keyboard.up('Space')
  expect(await page.evaluate(() => InputManager.IsKeyDown('Space'))).toBe(false)
  await takeTrace(page)

  await page.evaluate(() => SceneManager.SwitchScene('yard', 0))
  await page.keyboard.press('Space')
  await page.keyboard.press('KeyA')
  expect(await takeTrace(page)).toEqual([])
  expect(errors).toEqual([])
  await close()
})

test('on a half-size stage a dragged image follows the pointer; a drop on its zone calls the handler, elsewhere it returns', async () => {
  const { page, errors, close } = await openWorkshop()
  await page.setViewportSize({ width: 640, height: 360 })
  await expect.poll(async () => (await box(page, '.scene-door')).width).toBe(150)

  const start = await box(page, '.scene-key')
  const grab = { x: start.x + 20, y: start.y + 20 }
  await page.mouse.move(grab.x, grab.y)
  await page.mouse.down()
  await page.mouse.move(grab.x + 37, grab.y + 23, { steps: 4 })
  const moved = await box(page, '.scene-key')
  expect(moved.x - start.x).toBeCloseTo(37, 0)
  expect(moved.y - start.y).toBeCloseTo(23, 0)

  // over the door, which takes keys: highlighted while hovering, the handler called on release
  const door = await box(page, '.scene-door')
  const overDoor = { x: door.x + door.width / 2, y: door.y + door.height / 2 }
  await page.mouse.move(overDoor.x, overDoor.y, { steps: 6 })
  await expect.poll(() => page.locator('.scene-door').getAttribute('class')).toContain('zv-dragdrop-hover')
  await page.mouse.up()
  await expect.poll(() => page.locator('.scene-door').getAttribute('class')).not.toContain('zv-dragdrop-hover')
  expect(await takeTrace(page)).toEqual(['drop ["door",2]'])
  const dropped = await box(page, '.scene-key')
  expect(dropped.x + 20).toBeCloseTo(overDoor.x, 0) // it stays where it was let go
  expect(dropped.y + 20).toBeCloseTo(overDoor.y, 0)

  // over the chest, which takes coins and gems only: no call, and the key goes back to the door
  const chest = await box(page, '.scene-chest')
  await page.mouse.move(dropped.x + 20, dropped.y + 20)
  await page.mouse.down()
  await page.mouse.move(chest.x + chest.width / 2, chest.y + chest.height / 2, { steps: 6 })
  expect(await page.locator('.scene-chest').getAttribute('class')).not.toContain('zv-dragdrop-hover')
  await page.mouse.up()
  expect(await takeTrace(page)).toEqual([])
  const returned = await box(page, '.scene-key')
  expect(returned.x).toBeCloseTo(dropped.x, 0)
  expect(returned.y).toBeCloseTo(dropped.y, 0)
  expect(await page.locator('.scene-key').evaluate((el) => (el as HTMLElement).style.zIndex)).toBe('')
  expect(errors).toEqual([])
  await close()
})

// The number of pixels that are not transparent in the sparks canvas.
const paintedPixels = (page: Page) =>
  page.locator('.scene-sparks').evaluate((c) => {
    const canvas = c as HTMLCanvasElement
    const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data
    let n = 0
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) n++
    return n
  })

const engines = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as { __liveEngines: unknown[]; __stopCalls: number; __pendingFrames(): number }
    return { live: w.__liveEngines.length, stops: w.__stopCalls, frames: w.__pendingFrames() }
  })

test('a particle node draws while its scene is shown, and leaving the scene stops it, visit after visit', async () => {
  const { page, errors, close } = await openWorkshop()
  for (let visit = 1; visit <= 3; visit++) {
    if (visit > 1) {
      await page.evaluate(() => SceneManager.SwitchScene('workshop', 0))
      await expect.poll(() => mountedScenes(page)).toEqual(['workshop-container'])
    }
    await expect.poll(() => paintedPixels(page)).toBeGreaterThan(500)
    const colour = await page.locator('.scene-sparks').evaluate((c) => {
      const canvas = c as HTMLCanvasElement
      const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data
      let red = 0, other = 0
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0) { red += data[i]; other += data[i + 1] + data[i + 2] }
      return { red, other }
    })
    expect(colour.other).toBe(0)
    expect(colour.red).toBeGreaterThan(0)
    expect(await engines(page)).toMatchObject({ live: 1, stops: visit - 1 })

    await page.evaluate(() => SceneManager.SwitchScene('yard', 0))
    await page.evaluate(() => new Promise((r) => setTimeout(r, 100)))
    // nothing is left asking for animation frames once the scene is gone
    expect(await engines(page)).toEqual({ live: 0, stops: visit, frames: 0 })
  }
  expect(errors).toEqual([])
  await close()
})
