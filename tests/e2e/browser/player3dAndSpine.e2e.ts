import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { buildProjectGame, type BuiltGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { writeProjectFolder } from '../../../project-templates/source/projectKit'
import { scene3dSpineProjectFiles } from '../fixtures/scene3dSpineProject'

// The game's 3D player and Spine loader in Chromium (software WebGL), on a game built with both
// modules on: they draw, they animate, and leaving their scene gives back every WebGL context and
// animation frame they took.

let browser: Browser
let game: BuiltGame

beforeAll(async () => {
  browser = await launchChromium()
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-e2e-3d-'))
  try {
    writeProjectFolder(dir, scene3dSpineProjectFiles())
    game = await buildProjectGame(dir, { dev: true })
  } finally {
    fs.rmSync(dir, { recursive: true, force: true })
  }
}, 120_000)
afterAll(async () => {
  await browser?.close()
  await game?.close()
})

// Runs before the game's scripts: notes every WebGL context made, and every Spine player mounted.
const WEBGL_AND_SPINE_OBSERVERS = `(() => {
  const w = window;
  w.__glContexts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    const ctx = getContext.call(this, kind, ...rest);
    if (ctx && /webgl/.test(kind) && !w.__glContexts.includes(ctx)) w.__glContexts.push(ctx);
    return ctx;
  };
  w.__liveGlContexts = () => w.__glContexts.filter((gl) => !gl.isContextLost()).length;
  w.__spineMounts = [];
  let mount;
  Object.defineProperty(w, 'mountSpinePlayer', {
    configurable: true,
    get: () => mount,
    set: (real) => {
      mount = (container, options) => {
        const record = { state: 'pending', player: null };
        w.__spineMounts.push(record);
        const p = real(container, options);
        p.then((player) => { record.state = 'resolved'; record.player = player; }, (e) => { record.state = 'failed: ' + e; });
        return p;
      };
    },
  });
})();`

async function openStage() {
  const opened = await openGame(browser, game)
  const missing: string[] = []
  opened.page.on('response', (r) => {
    if (r.status() >= 400) missing.push(new URL(r.url()).pathname)
  })
  // openGame has loaded the game already; load it again with these observers in place too
  await opened.page.addInitScript(WEBGL_AND_SPINE_OBSERVERS)
  await opened.page.reload()
  await expect.poll(() => mountedScenes(opened.page), { timeout: 15_000 }).toEqual(['stage-container'])
  return { ...opened, missing }
}

/** Distinct colours in the 3D view's drawing, read right after a render. */
function viewColours(page: Page): Promise<number> {
  return page.evaluate(() => {
    const canvas = document.querySelector('#scene-container canvas') as HTMLCanvasElement & { _zv3dPlayer?: any }
    const player = canvas._zv3dPlayer
    player.renderer.render(player.scene, player.camera)
    const gl = player.renderer.getContext() as WebGL2RenderingContext
    const w = gl.drawingBufferWidth
    const h = gl.drawingBufferHeight
    const px = new Uint8Array(w * h * 4)
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px)
    const colours = new Set<number>()
    const words = new Uint32Array(px.buffer)
    for (let i = 0; i < words.length && colours.size < 1000; i++) colours.add(words[i])
    return colours.size
  })
}

test('the 3D view is drawn at the canvas aspect, the Spine character animates, and 20 visits leak no context or frame', async () => {
  const { page, errors, consoleLines, missing, close } = await openStage()

  // 3D: the box, lit, on the solid background; the camera's aspect is the canvas's, not 1
  await expect.poll(() => viewColours(page), { timeout: 10_000 }).toBeGreaterThan(2)
  const view = await page.evaluate(() => {
    const canvas = document.querySelector('#scene-container canvas') as HTMLCanvasElement & { _zv3dPlayer?: any }
    return { aspect: canvas._zv3dPlayer.camera.aspect, width: canvas.clientWidth, height: canvas.clientHeight }
  })
  expect(view.width / view.height).toBeCloseTo(640 / 360, 2)
  expect(view.aspect).toBeCloseTo(640 / 360, 2)

  // Spine: the mount resolved with the vendor's player, which loaded the skeleton (its texture
  // found through the atlas) and is playing "spin"
  await expect.poll(() => page.evaluate(() => (window as any).__spineMounts.map((m: any) => m.state)), { timeout: 10_000 }).toEqual(['resolved'])
  await expect
    .poll(() => page.evaluate(() => (window as any).__spineMounts[0].player.skeleton !== null && (window as any).__spineMounts[0].player.skeleton !== undefined), { timeout: 10_000 })
    .toBe(true)
  const track = () =>
    page.evaluate(() => {
      const entry = (window as any).__spineMounts[0].player.animationState.getTrack(0)
      return { name: entry.animation.name as string, time: entry.trackTime as number }
    })
  const first = await track()
  expect(first.name).toBe('spin')
  await expect.poll(async () => (await track()).time, { timeout: 5_000 }).toBeGreaterThan(first.time + 0.2)
  const spinner = page.locator('#scene-container .spine-player-canvas')
  const before = await spinner.screenshot()
  await page.waitForTimeout(250)
  expect((await spinner.screenshot()).equals(before)).toBe(false)

  // two players, two contexts; then back and forth twenty times
  expect(await page.evaluate(() => (window as any).__liveGlContexts())).toBe(2)
  const settled = async (scene: string) => {
    await page.evaluate((s) => SceneManager.SwitchScene(s, 0), scene)
    await expect.poll(() => mountedScenes(page), { timeout: 10_000 }).toEqual([`${scene}-container`])
  }
  const inLobby: { contexts: number; frames: number }[] = []
  for (let visit = 1; visit <= 20; visit++) {
    await settled('lobby')
    // a frame requested just before the players were disposed still runs once, then asks for none
    await page.waitForTimeout(100)
    inLobby.push(await page.evaluate(() => ({ contexts: (window as any).__liveGlContexts(), frames: (window as any).__pendingFrames() })))
    await settled('stage')
    await expect.poll(() => page.evaluate(() => (window as any).__spineMounts.at(-1).state), { timeout: 10_000 }).toBe('resolved')
  }
  expect(inLobby.map((v) => v.contexts)).toEqual(Array(20).fill(0))
  expect(Math.max(...inLobby.map((v) => v.frames))).toBe(inLobby[0].frames)
  expect(inLobby[0].frames).toBeLessThanOrEqual(1)
  expect(await page.evaluate(() => (window as any).__liveGlContexts())).toBe(2)
  expect(await viewColours(page)).toBeGreaterThan(2)

  expect(errors).toEqual([])
  // a game without a project icon has no favicon; no other file may be missing (the responses
  // tell which file a "Failed to load resource" console line was about)
  expect(missing.filter((p) => p !== '/favicon.ico')).toEqual([])
  const complaints = consoleLines.filter((l) => (l.type === 'error' && !/^Failed to load resource/.test(l.text)) || /Zv3dPlayer|Spine:/.test(l.text))
  expect(complaints).toEqual([])
  await close()
}, 180_000)

test('an older 3D scene with a missing model: its ambient node lights the scene, the model shows a placeholder and a warning', async () => {
  const { page, errors, consoleLines, close } = await openStage()
  await page.evaluate(() => SceneManager.SwitchScene('wreck', 0))
  await expect.poll(() => mountedScenes(page), { timeout: 10_000 }).toEqual(['wreck-container'])
  await expect
    .poll(() => consoleLines.filter((l) => l.text.includes('Zv3dPlayer: failed to load model')).map((l) => [l.type, l.text.split('"')[1]]), { timeout: 10_000 })
    .toEqual([['warning', 'assets/models/Ship.glb']])
  const scene = await page.evaluate(() => {
    const canvas = document.querySelector('#scene-container canvas') as HTMLCanvasElement & { _zv3dPlayer?: any }
    const player = canvas._zv3dPlayer
    let placeholders = 0
    let ambientNodes = 0
    player.scene.traverse((o: any) => {
      if (o.userData.zv3dPlaceholder) placeholders++
      if (o.userData.zv3dType === 'light_ambient') ambientNodes++
    })
    return { placeholders, ambientNodes, ambient: player.ambient.intensity, ambientColour: player.ambient.color.getHexString() }
  })
  expect(scene).toEqual({ placeholders: 1, ambientNodes: 0, ambient: 3, ambientColour: 'ffffff' })
  expect(await viewColours(page)).toBeGreaterThan(1) // the placeholder's lines on the background

  // the camera's aspect follows the canvas when its laid-out size changes
  await page.evaluate(() => {
    const canvas = document.querySelector('#scene-container canvas') as HTMLCanvasElement
    canvas.style.width = '200px'
    canvas.style.height = '400px'
  })
  await expect
    .poll(() => page.evaluate(() => (document.querySelector('#scene-container canvas') as any)._zv3dPlayer.camera.aspect), { timeout: 5_000 })
    .toBeCloseTo(0.5, 3)
  expect(errors).toEqual([])
  await close()
}, 60_000)

test('the archive holds the module files and the log says so only after writing them', () => {
  for (const file of [
    'managers/zv3dPlayer.js',
    'managers/zv3dScene.js',
    'managers/zv3dDefaults.js',
    'managers/spinePlayerLoader.js',
    'managers/spineAtlas.js',
    'vendor/three/three.module.js',
    'vendor/three/examples/jsm/loaders/GLTFLoader.js',
    'vendor/three/examples/jsm/utils/BufferGeometryUtils.js',
    'vendor/three/examples/jsm/utils/SkeletonUtils.js',
    'vendor/spine/spine-player.js',
  ])
    expect(fs.existsSync(path.join(game.dir, file)), file).toBe(true)
  expect(game.log).toContain('3D module enabled - bundled zv3dPlayer.js + three.js')
  expect(game.log).toContain('Spine module enabled - bundled spinePlayerLoader.js + spine-player')
})
