// The animation window's dope sheet while the playhead is scrubbed, in the built editor in Chromium:
// a clip of 200 tracks × 50 keyframes against an empty clip of the same animator, in the same page
// and run. Each scrub step moves the playhead (which also previews the clip on the scene canvas);
// the figures are the work per step up to a laid-out page, and the interval between painted frames.
import fs from 'node:fs'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { editorDist, launchChromium } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'
import { waitFor } from '../../tests/e2e/support/waitFor'

const TRACKS = Number(process.env.BENCH_TRACKS) || 200
const KEYS = Number(process.env.BENCH_KEYS) || 50
const STEPS = Number(process.env.BENCH_STEPS) || 240

if (!fs.existsSync(path.join(editorDist, 'index.html'))) throw new Error(`${editorDist} is missing: run make editor`)

interface Figures {
  work: number[]
  frames: number[]
}

/** Runs `fn` (function source) in the page with the pinia stores by id. */
function inStores<T>(page: Page, fn: string, arg?: unknown): Promise<T> {
  return page.evaluate(
    ([source, a]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, unknown> } } } } }).__vue_app__
      const stores = app.config.globalProperties.$pinia._s
      return (new Function(`return (${source})`)() as (s: unknown, x: unknown) => unknown)((id: string) => stores.get(id), a)
    },
    [fn, arg] as const,
  ) as Promise<T>
}

async function openScene(page: Page, url: string): Promise<void> {
  await page.goto(url)
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
  await page.getByRole('tab', { name: 'Templates' }).click()
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill('Bench Tale')
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await waitFor(async () => (await page.locator('.title-bar .project-name').textContent()) === 'Bench Tale', 'the workspace', 30_000)
  await inStores(
    page,
    `async (store) => {
      const owner = (key) => ['project', 'projectFiles', 'projectFileIndex', 'editor'].map(store).find((s) => s && key in s)
      await owner('createSceneFile').createSceneFile(['assets', 'scenes', 'Bench.zvsc'])
      owner('isFileManagerOpen').isFileManagerOpen = false
      owner('openFile').openFile(['assets', 'scenes', 'Bench.zvsc'])
    }`,
  )
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
}

/** An animator holding the big clip and an empty one, shown in the animation window. */
async function addAnimator(page: Page): Promise<{ big: string; empty: string }> {
  return inStores(
    page,
    `(store, size) => {
      const scene = store('sceneEdit')
      const node = scene.addNode('__root__', 'animator')
      const keys = ['opacity', 'x', 'y', 'scaleX', 'scaleY', 'rotation', 'skewX', 'skewY', 'blur', 'brightness', 'contrast', 'saturate', 'grayscale', 'hueRotate']
      const tracks = []
      for (let i = 0; i < size.tracks; i++) {
        const keyframes = []
        for (let k = 0; k < size.keys; k++) keyframes.push({ id: 'ank-' + i + '-' + k, time: k / (size.keys - 1), value: (k % 2) * 10, easeOut: [0.42, 0, 0.58, 1] })
        // Each (property, target) pair once: targets are made-up IDs, so only the first properties
        // animate on the canvas and the rest are drawn but target nothing.
        tracks.push({ id: 'anp-' + i, property: keys[i % keys.length], enabled: true, targetNodeId: i < keys.length ? null : 'missing-' + Math.floor(i / keys.length), keyframes })
      }
      const clip = (id, name, properties) => ({ id, name, properties, events: [], durationMs: 2000, iterationCount: 1, fillMode: 'forwards' })
      node.props.animatedProperties = { clips: [clip('ancl-big', 'Big', tracks), clip('ancl-empty', 'Empty', [])], defaultClipId: null }
      scene.select('__root__')
      scene.select(node.id)
      store('editor').isAnimationWindowOpen = true
      return { big: 'ancl-big', empty: 'ancl-empty' }
    }`,
    { tracks: TRACKS, keys: KEYS },
  )
}

/** Scrubs the playhead back and forth over the clip, one step per frame. */
function scrub(page: Page, clipId: string): Promise<Figures> {
  return inStores<Figures>(
    page,
    `(store, a) => new Promise((resolve) => {
      const win = store('animationWindow')
      win.selectClip(a.clipId)
      const work = []
      const frames = []
      let last = 0
      let i = 0
      const step = async (now) => {
        if (last) frames.push(now - last)
        last = now
        if (i >= a.steps) return resolve({ work, frames })
        const t0 = performance.now()
        const phase = (i % 120) / 60
        win.seek((phase <= 1 ? phase : 2 - phase) * 2000)
        i++
        // Vue's update runs in a microtask; reading layout after it takes style and layout in too.
        await Promise.resolve()
        await Promise.resolve()
        void document.body.offsetHeight
        work.push(performance.now() - t0)
        requestAnimationFrame(step)
      }
      requestAnimationFrame(step)
    })`,
    { clipId, steps: STEPS },
  )
}

const median = (xs: number[]) => [...xs].sort((p, q) => p - q)[Math.floor(xs.length / 2)] ?? NaN
const p95 = (xs: number[]) => [...xs].sort((p, q) => p - q)[Math.floor(xs.length * 0.95)] ?? NaN
const long = (xs: number[]) => xs.filter((x) => x > 20).length

const server = await serveFolder(editorDist, { spa: true })
const browser = await launchChromium()
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  page.on('pageerror', (e) => console.error('page error:', e))
  await openScene(page, server.url)
  const ids = await addAnimator(page)
  await page.locator('[data-test=dope-sheet]').waitFor()
  const keysShown = async () => page.locator('[data-test=dope-sheet] [data-test=keyframe]').count()
  // Warm-up of both, then alternating measured rounds.
  await scrub(page, ids.big)
  await scrub(page, ids.empty)
  const big: Figures = { work: [], frames: [] }
  const empty: Figures = { work: [], frames: [] }
  let shownBig = 0
  for (let round = 0; round < 3; round++) {
    const b = await scrub(page, ids.big)
    shownBig = await keysShown()
    const e = await scrub(page, ids.empty)
    big.work.push(...b.work)
    big.frames.push(...b.frames)
    empty.work.push(...e.work)
    empty.frames.push(...e.frames)
  }
  const line = (label: string, f: Figures) =>
    `${label}: work per scrub step median ${median(f.work).toFixed(2)} ms, p95 ${p95(f.work).toFixed(2)} ms; ` +
    `frame interval median ${median(f.frames).toFixed(1)} ms, p95 ${p95(f.frames).toFixed(1)} ms, ${long(f.frames)} of ${f.frames.length} frames over 20 ms`
  console.log(`dope sheet scrubbed ${STEPS} steps × 3 rounds; ${TRACKS} tracks × ${KEYS} keyframes (${shownBig} keyframe symbols in view)`)
  console.log(line(`${TRACKS} × ${KEYS} clip`, big))
  console.log(line('empty clip', empty))
  console.log(`ratio (big / empty, median work per step): ${(median(big.work) / median(empty.work)).toFixed(2)}x`)
} finally {
  await browser.close()
  await server.close()
}
