// The chapter editor and the node editor of the built editor in Chromium on generated stories:
// panning and zooming a chapter of 2,000 and 10,000 linked nodes (frames per second, frame times,
// wheel input to paint) and opening it, against a 20-node chapter in the same run; typing into a
// 50 KB node (key to screen) against a 1 KB node. Three rounds; every figure is the median of the
// three. Set BENCH_EDITOR_DIST to measure another build of the editor, BENCH_SIZES (say "20,2000")
// to pick the chapter sizes, BENCH_PARTS ("chapter", "node" or both, comma-separated) to run one part alone.
import path from 'node:path'
import type { Browser, CDPSession, Page } from 'playwright-core'
import { launchChromium, editorDist, repoRoot } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'
import { FRAMES_PAGE, INPUT_EVERY_MS, createBlankProject, gesture, median, ms, pinia, type Frames } from './support/editorPage'
import { readStoredJson, writeStored } from '../../tests/e2e/support/editorProject'
import { generatedMarkup, generatedNodes } from '../../tests/e2e/support/generatedChapter'

const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']
const PARTS = new Set((process.env.BENCH_PARTS ?? 'chapter,node').split(',').map((p) => p.trim()))
const SIZES = PARTS.has('chapter') ? (process.env.BENCH_SIZES ?? '20,2000,10000').split(',').map(Number) : []
const ROUNDS = Number(process.env.BENCH_ROUNDS) || 3

interface ChapterRun {
  openMs: number
  pan: Frames
  zoom: Frames
}

/** A page in a fresh profile, on a Blank Project whose chapter is replaced by the one given. */
async function freshProject(browser: Browser, url: string, name: string, chapter: (id: string) => unknown): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } })
  const page = await context.newPage()
  page.on('pageerror', (e) => console.error('page error:', e))
  await page.addInitScript({ path: FRAMES_PAGE })
  await page.goto(url)
  await createBlankProject(page, name)
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  const stored = await readStoredJson(page, name, CHAPTER)
  await writeStored(page, name, CHAPTER, JSON.stringify(chapter(String(stored.id)), null, 2))
  return page
}

/** Opens the chapter and waits for its first painted frame; the time from the open call, in ms. */
async function openChapter(page: Page): Promise<number> {
  return page.evaluate(`(async () => {
    const t0 = performance.now()
    ${pinia}.get('projectFiles').openFile(${JSON.stringify(CHAPTER)})
    await window.benchFrames.painted('[data-test=chapter-canvas] .node, [data-test=chapter-layer][data-painted]')
    return performance.now() - t0
  })()`)
}

async function canvasCentre(page: Page) {
  const box = (await page.locator('[data-test=chapter-canvas]').boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

async function pan(page: Page, cdp: CDPSession): Promise<Frames> {
  const c = await canvasCentre(page)
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: c.x, y: c.y, button: 'middle', buttons: 4, clickCount: 1 })
  const frames = await gesture(page, (k) => {
    const a = (k / 60) * Math.PI * 2
    return cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: c.x + 200 * Math.sin(a), y: c.y + 120 * (1 - Math.cos(a)), button: 'middle', buttons: 4 })
  })
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: c.x, y: c.y, button: 'middle', buttons: 0, clickCount: 1 })
  return frames
}

async function zoom(page: Page, cdp: CDPSession): Promise<Frames> {
  const c = await canvasCentre(page)
  // Eight notches in, eight out, so the zoom swings about where it started.
  return gesture(page, (k) => cdp.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: c.x, y: c.y, deltaX: 0, deltaY: Math.floor(k / 8) % 2 ? 100 : -100 }))
}

async function chapterRun(browser: Browser, url: string, size: number, round: number): Promise<ChapterRun> {
  const name = `Scale ${size} ${round}`
  const page = await freshProject(browser, url, name, (id) => ({ id, name: `Scale ${size}`, nodes: generatedNodes(size) }))
  const openMs = await openChapter(page)
  await page.waitForTimeout(1000)
  const cdp = await page.context().newCDPSession(page)
  const p = await pan(page, cdp)
  await page.waitForTimeout(500)
  const z = await zoom(page, cdp)
  await page.context().close()
  return { openMs, pan: p, zoom: z }
}

async function typing(page: Page, nodeId: string): Promise<Frames> {
  await page.evaluate(`${pinia}.get('story').editingNodeId = ${JSON.stringify(nodeId)}`)
  const text = page.locator('[data-test=node-editor-window] .cm-content')
  await text.waitFor()
  await page.waitForFunction(`document.querySelector('[data-test=node-editor-window] .cm-content').textContent.length > 0`)
  await text.click()
  await page.keyboard.press('Control+End')
  return typeKeys(page)
}

/** The same typing into a bare text field laid over the same page: what the measure gives for a key
 *  that costs the page almost nothing (the wait for the next frame and the browser's own work). */
async function typingBareField(page: Page): Promise<Frames> {
  await page.evaluate(`(() => {
    const field = document.createElement('textarea')
    field.dataset.bench = 'bare'
    field.style.cssText = 'position:fixed;left:20px;top:20px;width:400px;height:200px;z-index:100000'
    document.body.append(field)
  })()`)
  await page.locator('textarea[data-bench=bare]').click()
  // the node typed into before settles first
  return typeKeys(page, 1500)
}

async function typeKeys(page: Page, settleMs = 300): Promise<Frames> {
  await page.waitForTimeout(settleMs)
  await page.evaluate('window.benchFrames.start()')
  const typed = 'and then the rain stopped '
  for (const ch of typed + typed) {
    await page.keyboard.press(ch === ' ' ? 'Space' : ch)
    await page.waitForTimeout(40)
  }
  await page.waitForTimeout(200)
  return (await page.evaluate('window.benchFrames.stop()')) as Frames
}

interface TypingRun {
  small: Frames
  big: Frames
  bare: Frames
}

async function nodeEditorRun(browser: Browser, url: string, round: number): Promise<TypingRun> {
  const name = `Typing ${round}`
  const page = await freshProject(browser, url, name, (id) => ({
    id,
    name: 'Typing',
    nodes: [
      { id: 'start', x: 0, y: 0, isStartNode: true, brokenLinks: [], content: generatedMarkup(1024, 'big'), connections: ['big'] },
      { id: 'big', x: 300, y: 0, brokenLinks: [], content: generatedMarkup(50 * 1024), connections: ['start'] },
    ],
  }))
  await openChapter(page)
  const small = await typing(page, 'start')
  const big = await typing(page, 'big')
  const bare = await typingBareField(page)
  await page.context().close()
  return { small, big, bare }
}

async function main() {
  const dist = process.env.BENCH_EDITOR_DIST ?? editorDist
  const server = await serveFolder(dist, { spa: true })
  const browser = await launchChromium()
  const chapters = new Map<number, ChapterRun[]>(SIZES.map((s) => [s, []]))
  const typed: TypingRun[] = []
  try {
    for (let round = 0; round < ROUNDS; round++) {
      for (const size of SIZES) chapters.get(size)!.push(await chapterRun(browser, server.url, size, round))
      if (PARTS.has('node')) typed.push(await nodeEditorRun(browser, server.url, round))
    }
  } finally {
    await browser.close()
    await server.close()
  }

  const m = <T>(runs: T[], get: (r: T) => number) => median(runs.map(get))
  console.log(`editor: ${path.relative(repoRoot, dist) || dist}; medians of ${ROUNDS} rounds`)
  const base = chapters.get(SIZES[0])!
  for (const size of SIZES) {
    const runs = chapters.get(size)!
    const nodes = generatedNodes(size)
    const links = nodes.reduce((n, node) => n + node.connections.length, 0)
    console.log(`chapter of ${size} nodes, ${links} links:`)
    console.log(`  open to painted ${ms(m(runs, (r) => r.openMs))} (${(m(runs, (r) => r.openMs) / m(base, (r) => r.openMs)).toFixed(2)}x the ${SIZES[0]}-node chapter)`)
    for (const kind of ['pan', 'zoom'] as const) {
      const fps = m(runs, (r) => r[kind].fps)
      console.log(
        `  ${kind}: ${fps.toFixed(1)} fps (${(fps / m(base, (r) => r[kind].fps)).toFixed(2)}x the ${SIZES[0]}-node chapter), ` +
          `frame median ${ms(m(runs, (r) => r[kind].frameMedian))}, max ${ms(m(runs, (r) => r[kind].frameMax))}; ` +
          `input to paint median ${ms(m(runs, (r) => r[kind].inputMedian))}, max ${ms(m(runs, (r) => r[kind].inputMax))}`,
      )
    }
  }
  const line = (label: string, get: (r: TypingRun) => Frames) =>
    `  ${label}: key to screen median ${ms(m(typed, (r) => get(r).inputMedian))}, p95 ${ms(m(typed, (r) => get(r).inputP95))}, max ${ms(m(typed, (r) => get(r).inputMax))}`
  if (!typed.length) return
  console.log('node editor, typing at the end of the text:')
  console.log(line('50 KB node', (r) => r.big))
  console.log(line('1 KB node', (r) => r.small))
  console.log(`  ratio (50 KB / 1 KB, p95): ${(m(typed, (r) => r.big.inputP95) / m(typed, (r) => r.small.inputP95)).toFixed(2)}x`)
  console.log(line('bare text field on the same page (the measure\'s floor)', (r) => r.bare))
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
