// The scene editor of the built editor in Chromium on generated scenes: dragging one node on the
// canvas for two seconds in a scene of 1,000 and 5,000 nodes (frames per second, frame times, pointer
// input to paint), against a 20-node scene in the same run. Every figure is the median of the rounds.
// BENCH_SIZES (say "20,1000") picks the scene sizes, BENCH_ROUNDS the rounds (3), BENCH_EDITOR_DIST
// another build of the editor.
import path from 'node:path'
import type { Browser, CDPSession, Page } from 'playwright-core'
import { launchChromium, editorDist, repoRoot } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'
import { FRAMES_PAGE, GESTURE_MS, INPUT_EVERY_MS, createBlankProject, gesture, median, ms, pinia, type Frames } from './support/editorPage'
import { writeStored } from '../../tests/e2e/support/editorProject'
import { centreKidId, generatedScene, groupId } from '../../tests/e2e/support/generatedScene'

const SCENE = ['assets', 'scenes', 'Scale.zvsc']
const SIZES = (process.env.BENCH_SIZES ?? '20,1000,5000').split(',').map(Number)
const ROUNDS = Number(process.env.BENCH_ROUNDS) || 3
/** BENCH_PROFILE=1 prints where the page's time went during each drag (self time by function). */
const PROFILE = process.env.BENCH_PROFILE === '1'

interface DragRun {
  frames: Frames
  /** How far the node's stored position moved: zero would mean the drag measured nothing. */
  moved: number
}

/** A page in a fresh profile on a Blank Project holding the generated scene, opened in the scene editor. */
async function sceneOpen(browser: Browser, url: string, name: string, size: number): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } })
  const page = await context.newPage()
  page.on('pageerror', (e) => console.error('page error:', e))
  await page.addInitScript({ path: FRAMES_PAGE })
  await page.goto(url)
  await createBlankProject(page, name)
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await page.evaluate(`${pinia}.get('projectFiles').createSceneFile(${JSON.stringify(SCENE)})`)
  await writeStored(page, name, SCENE, JSON.stringify(generatedScene(size), null, 2))
  await page.evaluate(`(async () => {
    ${pinia}.get('project').isFileManagerOpen = false
    ${pinia}.get('projectFiles').openFile(${JSON.stringify(SCENE)})
    await window.benchFrames.painted('[data-test=scene-stage] [data-node-id="${groupId(0)}"]')
  })()`)
  return page
}

const storedX = (page: Page, id: string) => page.evaluate(`(() => { const find = (n) => n.id === '${id}' ? n : (n.children || []).map(find).find(Boolean); return find(${pinia}.get('sceneEdit').sceneRoot).x })()`) as Promise<number>

async function drag(page: Page, cdp: CDPSession, id: string): Promise<DragRun> {
  const box = (await page.locator(`[data-test=scene-stage] [data-node-id="${id}"]`).boundingBox())!
  const c = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
  const before = await storedX(page, id)
  if (PROFILE) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.start')
  }
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: c.x, y: c.y, button: 'left', buttons: 1, clickCount: 1 })
  // A circle of 120 px once a second, ending 60 px to the right of where it started.
  const frames = await gesture(page, (k) => {
    const a = ((k * INPUT_EVERY_MS) / 1000) * Math.PI * 2
    return cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: c.x + 60 * (1 - Math.cos(a)) + k * 0.05, y: c.y + 60 * Math.sin(a), button: 'left', buttons: 1 })
  })
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: c.x + 60, y: c.y, button: 'left', buttons: 0, clickCount: 1 })
  await page.waitForTimeout(300)
  if (PROFILE) {
    const { profile } = (await cdp.send('Profiler.stop')) as { profile: { nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number } }[]; samples: number[]; timeDeltas: number[] } }
    const self = new Map<number, number>()
    profile.samples.forEach((id, i) => self.set(id, (self.get(id) ?? 0) + (profile.timeDeltas[i] ?? 0)))
    const byName = new Map<string, number>()
    for (const n of profile.nodes) {
      const key = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`
      byName.set(key, (byName.get(key) ?? 0) + (self.get(n.id) ?? 0))
    }
    for (const [k, v] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${(v / 1000).toFixed(0)} ms  ${k}`)
  }
  return { frames, moved: Math.abs((await storedX(page, id)) - before) }
}

async function sceneRun(browser: Browser, url: string, size: number, round: number): Promise<DragRun> {
  const page = await sceneOpen(browser, url, `Scene ${size} ${round}`, size)
  await page.waitForTimeout(1000)
  const cdp = await page.context().newCDPSession(page)
  // The box in the middle of a group in the middle of the scene (the topmost node under the pointer,
  // so the one picked), with nodes drawn on both sides of it.
  const run = await drag(page, cdp, centreKidId(Math.floor(Math.max(1, Math.ceil(size / 10)) / 2)))
  await page.context().close()
  return run
}

async function main() {
  const dist = process.env.BENCH_EDITOR_DIST ?? editorDist
  const server = await serveFolder(dist, { spa: true })
  const browser = await launchChromium()
  const runs = new Map<number, DragRun[]>(SIZES.map((s) => [s, []]))
  try {
    for (let round = 0; round < ROUNDS; round++) for (const size of SIZES) runs.get(size)!.push(await sceneRun(browser, server.url, size, round))
  } finally {
    await browser.close()
    await server.close()
  }
  const m = (list: DragRun[], get: (r: DragRun) => number) => median(list.map(get))
  console.log(`editor: ${path.relative(repoRoot, dist) || dist}; medians of ${ROUNDS} rounds`)
  const base = runs.get(SIZES[0])!
  for (const size of SIZES) {
    const list = runs.get(size)!
    const fps = m(list, (r) => r.frames.fps)
    console.log(
      `scene of ${Math.max(1, Math.ceil(size / 10)) * 10} nodes, dragging one node for ${GESTURE_MS / 1000} s: ${fps.toFixed(1)} fps ` +
        `(${(fps / m(base, (r) => r.frames.fps)).toFixed(2)}x the ${SIZES[0]}-node scene), frame median ${ms(m(list, (r) => r.frames.frameMedian))}, ` +
        `max ${ms(m(list, (r) => r.frames.frameMax))}; input to paint median ${ms(m(list, (r) => r.frames.inputMedian))}, ` +
        `p95 ${ms(m(list, (r) => r.frames.inputP95))}, max ${ms(m(list, (r) => r.frames.inputMax))}; node moved ${m(list, (r) => r.moved).toFixed(0)} px`,
    )
  }
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
