// What both Play benchmarks share: the probe that the game's own document uses to note when the
// scene manager puts the first full-screen scene into "#scene-container", and the figures printed.

/** The root element class of the Basic Template's start scene ("Main Menu"). */
export const START_SCENE_ROOT = 'main_menu-container'

/** The project made from the template, in the browser's storage or in ~/Documents on the desktop. */
export const PROJECT_NAME = 'Bench Story'

export const RUNS = Number(process.env.BENCH_RUNS ?? 5)

/** What the probe leaves in the game page as `window.__zarvokFirstScene`. */
export interface FirstSceneRecord {
  /** Date.now() in the game page when the scene's root element was seen in "#scene-container". */
  at: number | null
  /** The class of that root element. */
  root: string | null
  /** The page's navigation start (performance.timeOrigin), in the same epoch milliseconds. */
  navigationStart: number
  /** The scene was already there when the probe was installed, so `at` is only an upper bound. */
  late: boolean
  /** The text of the runtime's "Scene missing ..." notice, when it showed one instead. */
  missing: string | null
}

/**
 * An expression that installs the probe once per document and yields its record. A mutation
 * observer fires in the microtask after the runtime appends the scene's root, so `at` is the
 * mount to within the synchronous part of that scene's onMounted.
 */
export const FIRST_SCENE_PROBE = `(() => {
  if (window.__zarvokFirstScene) return window.__zarvokFirstScene
  const record = { at: null, root: null, navigationStart: performance.timeOrigin, late: false, missing: null }
  window.__zarvokFirstScene = record
  const look = () => {
    const box = document.getElementById('scene-container')
    const first = box && box.firstElementChild
    if (!first) return false
    if (first.tagName === 'P') record.missing = first.textContent
    else {
      record.at = Date.now()
      record.root = String(first.className)
    }
    return true
  }
  if (look()) {
    record.late = true
    return record
  }
  const observer = new MutationObserver(() => { if (look()) observer.disconnect() })
  observer.observe(document, { childList: true, subtree: true })
  return record
})()`

/** Reads a finished record as the time from `pressedAt` to the mount; throws on a wrong or unseen scene. */
export function mountDelay(record: FirstSceneRecord | null | undefined, pressedAt: number, where: string): Timing {
  if (!record) throw new Error(`${where}: no first-scene record in the game page`)
  if (record.missing) throw new Error(`${where}: the game showed "${record.missing}"`)
  if (record.at === null) throw new Error(`${where}: no scene was mounted`)
  if (record.late) throw new Error(`${where}: the scene was mounted before the probe could watch for it`)
  if (!record.root?.split(/\s+/).includes(START_SCENE_ROOT))
    throw new Error(`${where}: the first scene mounted was "${record.root}", not ${START_SCENE_ROOT}`)
  return { total: record.at - pressedAt, inGamePage: record.at - record.navigationStart }
}

export interface Timing {
  /** From the press (or the baseline's start) to the first scene mounted. */
  total: number
  /** The part after the game page's navigation began. */
  inGamePage: number
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  const mid = Math.floor(s.length / 2)
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2
}

export interface Summary {
  label: string
  median: number
  min: number
  max: number
  inGamePage: number
}

export function summarise(label: string, timings: Timing[]): Summary {
  const totals = timings.map((t) => t.total)
  return {
    label,
    median: median(totals),
    min: Math.min(...totals),
    max: Math.max(...totals),
    inGamePage: median(timings.map((t) => t.inGamePage)),
  }
}

const ms = (n: number) => `${n.toFixed(0).padStart(5)} ms`

export function printRows(rows: Summary[]): void {
  const width = Math.max(...rows.map((r) => r.label.length))
  for (const r of rows) {
    console.log(
      `  ${r.label.padEnd(width)}  median ${ms(r.median)}  min ${ms(r.min)}  max ${ms(r.max)}` +
        `   (of the median, after the game page's navigation start: ${r.inGamePage.toFixed(0)} ms)`,
    )
  }
}

export function printRatio(measured: Summary, baseline: Summary): void {
  const extra = measured.median - baseline.median
  console.log(
    `  ratio ${measured.label} / ${baseline.label} (medians): ${(measured.median / baseline.median).toFixed(2)}x` +
      `, ${extra >= 0 ? '+' : ''}${extra.toFixed(0)} ms`,
  )
}
