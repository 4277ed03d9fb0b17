// Play in the real desktop host (under Xvfb, driven by WebKitWebDriver), from the press of the title
// bar's button to the first scene of the game mounted in the "game-preview" window, for a project
// made from the "Basic Template" template in the hub. The baseline, in the same run and host, is
// the very folder Play wrote, copied aside once and shown through the host's own preview path
// (start_game_preview, then the "game-preview" window), from the first bridge call to the same
// first scene: what is left is what Play adds (saving, checking scripts, building, writing files).
// Then the same for the generated bench project (about 150 MB of assets, scripts/make-bench-project.mjs):
// after one untimed Play, every further Play writes only what changed, so it is set against Play of the
// Basic Template project.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { startDesktopHost, type DesktopHost } from '../../../tests/e2e/support/desktopHost'
import { waitFor } from '../../../tests/e2e/support/waitFor'
import {
  FIRST_SCENE_PROBE,
  PROJECT_NAME,
  RUNS,
  START_SCENE_ROOT,
  mountDelay,
  printRatio,
  printRows,
  summarise,
  type FirstSceneRecord,
  type Timing,
} from './firstScene'

const PREVIEW_LABEL = 'game-preview'

const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-home-'))
const documents = path.join(home, 'Documents')
fs.mkdirSync(documents)
// The host's temporary folder, and with it "zarvok-preview", lives in the throw-away home: other
// runs of the host on this machine use the system's one.
const temp = path.join(home, 'tmp')
fs.mkdirSync(temp)
process.env.TMPDIR = temp

/**
 * The processes of this run's host: the host, its web and network processes and their sandbox
 * launchers all carry this run's own throw-away HOME in their environment.
 */
function processesOfThisRun(): number[] {
  const pids: number[] = []
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue
    try {
      if (fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) pids.push(Number(entry))
    } catch {
      // gone meanwhile
    }
  }
  return pids
}

async function noneLeft(ms: number): Promise<boolean> {
  const deadline = Date.now() + ms
  while (processesOfThisRun().length > 0) {
    if (Date.now() > deadline) return false
    await new Promise((r) => setTimeout(r, 100))
  }
  return true
}

// Ending the WebDriver session closes the host, and its web process may flush its caches into the
// home a moment later. Should the host stay, it would hold the driver's output pipes open and keep
// this script (and `make bench`) waiting for ever: whatever is left after a grace period is ended.
async function endProcessesOfThisRun(): Promise<void> {
  if (await noneLeft(10_000)) return
  console.warn(`host processes outlived the WebDriver session: ending ${processesOfThisRun().join(', ')}`)
  for (const signal of ['SIGTERM', 'SIGKILL'] as const) {
    for (const pid of processesOfThisRun()) {
      try {
        process.kill(pid, signal)
      } catch {
        // already gone
      }
    }
    if (await noneLeft(5000)) return
  }
}

let host: DesktopHost | undefined
try {
  // The hub's folder picker cannot be driven over WebDriver; the host answers it with ~/Documents.
  host = await startDesktopHost({ home, args: ['--automation-pick', documents] })
  const { session } = host
  await session.setScriptTimeout(60_000)
  const main = await session.windowHandle()
  const invoke = <T>(command: string, args: Record<string, unknown> = {}) =>
    session.evaluate<T>(`return await window.zarvokHost.invoke(arguments[0], arguments[1])`, [command, args])

  const tempDir = await invoke<string>('path.tempDir')
  if (path.resolve(tempDir) !== temp) throw new Error(`the host's temporary folder is ${tempDir}, not ${temp}`)

  // The project, made in the hub from the template.
  await waitFor(() => session.find('[data-template="basic_template"]'), 'the hub', 30_000)
  await session.click(await session.find('[data-template="basic_template"]'))
  const nameField = await waitFor(() => session.find('[role=dialog] input'), 'the New Project dialog')
  await session.clear(nameField)
  await session.type(nameField, PROJECT_NAME)
  await session.click(await session.findXPath(`//button[normalize-space()='Create Project']`))
  await waitFor(
    () => session.execute(`return document.querySelector('.title-bar .project-name')?.textContent === arguments[0]`, [PROJECT_NAME]),
    'the workspace of the new project',
    30_000,
  )
  const settings = JSON.parse(fs.readFileSync(path.join(documents, PROJECT_NAME, 'project.json'), 'utf8'))
  const windowOptions = { title: PROJECT_NAME, width: settings['display.width'], height: settings['display.height'] }

  // The moment of the click on Play, noted in the editor page before the button's own handler runs.
  await session.execute(`
    window.addEventListener('click', (e) => {
      if (e.target && e.target.closest && e.target.closest('[data-testid="play-button"]')) window.__playPressedAt = Date.now()
    }, true)`)

  /** Closes the preview window outside the timed part, so that neither path has one to replace. */
  async function closePreviewWindow(): Promise<void> {
    if (await invoke('window.getByLabel', { label: PREVIEW_LABEL })) await invoke('window.close', { label: PREVIEW_LABEL })
    await waitFor(async () => (await session.windowHandles()).length === 1, 'the preview window to close')
  }

  /** Watches the new preview window until its first scene is mounted; back to the editor after. */
  async function firstSceneInPreview(startedAt: number, where: string): Promise<Timing> {
    const handle = (await waitFor(async () => (await session.windowHandles()).find((h) => h !== main), `${where}: the preview window`, 60_000))!
    await session.switchToWindow(handle)
    try {
      // The window may show a blank page for a moment before the game's address.
      await waitFor(() => session.execute(`return location.protocol === 'http:'`), `${where}: the game page`, 30_000)
      await session.execute(`return ${FIRST_SCENE_PROBE}`)
      const record = await waitFor(
        async () => {
          const r = await session.execute<FirstSceneRecord | null>(`return window.__zarvokFirstScene || null`)
          return r && (r.at !== null || r.missing !== null) ? r : null
        },
        `${where}: the first scene`,
        60_000,
      )
      return mountDelay(record, startedAt, where)
    } finally {
      await session.switchToWindow(main)
    }
  }

  async function play(): Promise<Timing> {
    await closePreviewWindow()
    await waitFor(() => session.execute(`return !document.querySelector('[data-testid="play-button"]').disabled`), 'the play button to be ready', 60_000)
    await session.execute(`delete window.__playPressedAt`)
    await session.click(await session.find('[data-testid="play-button"]'))
    const pressedAt = await session.execute<number | null>(`return window.__playPressedAt ?? null`)
    if (typeof pressedAt !== 'number') throw new Error('the click on Play was not seen')
    return firstSceneInPreview(pressedAt, 'Play')
  }

  async function showDirectly(gameDir: string): Promise<Timing> {
    await closePreviewWindow()
    // The same calls Play ends with, on a folder that is already written.
    const startedAt = await session.evaluate<number>(
      `const [gameDir, label, options] = args
       const startedAt = Date.now()
       const port = await window.zarvokHost.invoke('start_game_preview', { gameDir })
       if (await window.zarvokHost.invoke('window.getByLabel', { label })) await window.zarvokHost.invoke('window.close', { label })
       await window.zarvokHost.invoke('window.create', { label, url: 'http://127.0.0.1:' + port, ...options })
       return startedAt`,
      [gameDir, PREVIEW_LABEL, windowOptions],
    )
    return firstSceneInPreview(startedAt, 'baseline')
  }

  // One untimed Play writes the game the baseline shows and brings every file into the page cache.
  await play()
  const builtGame = path.join(home, 'built-game')
  fs.cpSync(path.join(tempDir, 'zarvok-preview'), builtGame, { recursive: true })
  const fileCount = fs.readdirSync(builtGame, { recursive: true }).filter((f) => fs.statSync(path.join(builtGame, String(f))).isFile()).length
  await showDirectly(builtGame)

  const played: Timing[] = []
  const direct: Timing[] = []
  for (let i = 0; i < RUNS; i++) {
    played.push(await play())
    direct.push(await showDirectly(builtGame))
  }
  await closePreviewWindow()

  const baseline = summarise('baseline', direct)
  const desktop = summarise('Play, "game-preview" window', played)
  console.log(`Desktop host (WebKitGTK under Xvfb): press Play to the first scene (${START_SCENE_ROOT}) mounted,`)
  console.log(`project from "Basic Template"; ${RUNS} runs each after one warm-up; the runs of Play and baseline alternate`)
  console.log(`baseline: the same ${fileCount} files Play wrote, copied aside and shown through start_game_preview and a new`)
  console.log(`"game-preview" window (first bridge call to first scene); every figure includes the game's own opening fade and hold`)
  printRows([desktop, baseline])
  printRatio(desktop, baseline)

  // The big project, opened as the editor reopens its last project at start-up.
  const big = path.join(documents, 'Bench Game')
  execFileSync(process.execPath, ['scripts/make-bench-project.mjs', big], { stdio: 'ignore' })
  await session.execute(`localStorage.setItem('desktop_last_project_path', arguments[0])`, [big])
  // a reload: navigating to the page's own address, which ends in a fragment, would not load it again
  await session.command('POST', '/refresh', {})
  // Reading the index of 300 assets may take a while on a busy machine; should it never come, say what the page shows instead.
  await waitFor(
    () => session.execute(`return document.querySelector('.title-bar .project-name')?.textContent === 'Bench Game'`),
    'the workspace of the bench project',
    180_000,
  ).catch(async (e) => {
    const shown = await session
      .execute<string>(`return (document.querySelector('.title-bar .project-name')?.textContent ?? 'no title bar') + ' | ' + document.body.innerText.slice(0, 300)`)
      .catch((why) => `page unreadable: ${why}`)
    throw new Error(`${e instanceof Error ? e.message : e}; the page shows: ${shown}`)
  })
  await session.execute(`
    window.addEventListener('click', (e) => {
      if (e.target && e.target.closest && e.target.closest('[data-testid="play-button"]')) window.__playPressedAt = Date.now()
    }, true)`)
  await play() // the first Play takes every asset
  const bigFiles = fs.readdirSync(path.join(tempDir, 'zarvok-preview'), { recursive: true }).length
  const again: Timing[] = []
  for (let i = 0; i < RUNS; i++) again.push(await play())
  await closePreviewWindow()
  const bigSummary = summarise('second Play, bench project', again)
  console.log(`bench project (${bigFiles} entries in the preview folder): Play after a first Play, nothing changed in between`)
  printRows([bigSummary, desktop])
  printRatio(bigSummary, desktop)
} catch (e) {
  console.error(`Play benchmark on the desktop failed: ${e instanceof Error ? e.stack : e}`)
  if (host) console.error(`--- driver and host output:\n${host.driver.log.join('')}`)
  process.exitCode = 1
} finally {
  if (host) await host.stop({ keepHome: true })
  await endProcessesOfThisRun()
  try {
    fs.rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 })
  } catch (e) {
    console.warn(`temporary home ${home} left behind: ${e}`)
  }
}
