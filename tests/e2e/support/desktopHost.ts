// Starts the real desktop host under WebKitWebDriver, with HOME in a fresh temporary folder so that
// every file the tests touch is disposable.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { artefactDir, repoRoot } from './browser'
import { Session, WebDriver } from './webdriver'

export const hostBinary = path.join(repoRoot, 'build/native/host/zarvok')

export interface DesktopHost {
  session: Session
  driver: WebDriver
  home: string
  /** URLs the system's default handler was asked to open, in order. */
  openedUrls(): string[]
  stop(options?: { keepHome?: boolean }): Promise<void>
}

// A stand-in for the user's browser and mail client: the host hands links to the system's default
// handler, which this desktop file claims, and the script records what it was given.
function installUrlRecorder(home: string, config: string, data: string): void {
  const script = path.join(home, 'record-url.sh')
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${path.join(home, 'opened-urls.txt')}"\n`, { mode: 0o755 })
  const apps = path.join(data, 'applications')
  fs.mkdirSync(apps, { recursive: true })
  const schemes = ['http', 'https', 'mailto', 'tel', 'file']
  fs.writeFileSync(
    path.join(apps, 'zarvok-test-recorder.desktop'),
    ['[Desktop Entry]', 'Type=Application', 'Name=URL recorder', `Exec=${script} %u`, 'NoDisplay=true',
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}inode/directory;`, ''].join('\n'),
  )
  fs.mkdirSync(config, { recursive: true })
  fs.writeFileSync(
    path.join(config, 'mimeapps.list'),
    ['[Default Applications]', ...schemes.map((s) => `x-scheme-handler/${s}=zarvok-test-recorder.desktop`),
      'inode/directory=zarvok-test-recorder.desktop', ''].join('\n'),
  )
}

/** Process ids of everything still running with `home` as its HOME (the host and its web processes). */
function processesOfHome(home: string): number[] {
  const wanted = `HOME=${home}\0`
  const found: number[] = []
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue
    try {
      if (fs.readFileSync(`/proc/${entry}/environ`, 'latin1').includes(wanted)) found.push(Number(entry))
    } catch {
      // gone already, or not ours to read
    }
  }
  return found
}

/**
 * Ends whatever a test started with this HOME and waits until it is gone. On a loaded machine a
 * host can outlive its WebDriver session; left running, its windows would be counted by the next
 * test that looks for the editor's window.
 */
export async function endProcessesOfHome(home: string): Promise<void> {
  // Five seconds to finish on their own (web processes may still be writing storage and caches),
  // then asked to end, then made to.
  for (let round = 0; round < 80; round++) {
    const left = processesOfHome(home)
    if (left.length === 0) return
    if (round >= 50) {
      for (const pid of left) {
        try {
          process.kill(pid, round < 60 ? 'SIGTERM' : 'SIGKILL')
        } catch {
          // already gone
        }
      }
    }
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`processes with HOME=${home} would not end: ${processesOfHome(home).join(', ')}`)
}

export async function startDesktopHost(options: { args?: string[]; home?: string } = {}): Promise<DesktopHost> {
  if (!fs.existsSync(hostBinary)) throw new Error(`${hostBinary} is missing: run make native`)
  const home = options.home ?? fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  const config = path.join(home, '.config')
  const data = path.join(home, '.local/share')
  installUrlRecorder(home, config, data)
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: data,
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_STATE_HOME: path.join(home, '.local/state'),
    NO_AT_BRIDGE: '1',
  }
  const driver = await WebDriver.start(env)
  let session: Session
  try {
    session = await driver.newSession({
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: hostBinary, args: ['--automation', ...(options.args ?? [])] },
      },
    })
  } catch (e) {
    await driver.stop()
    throw new Error(`${e}\n${driver.log.join('')}`)
  }
  const recorded = path.join(home, 'opened-urls.txt')
  return {
    session,
    driver,
    home,
    openedUrls: () => (fs.existsSync(recorded) ? fs.readFileSync(recorded, 'utf8').split('\n').filter(Boolean) : []),
    async stop({ keepHome = false } = {}) {
      // Deleting the session closes the host; a host that hangs must not hang the test run.
      await Promise.race([session.delete().catch(() => {}), new Promise((r) => setTimeout(r, 10_000))])
      await driver.stop()
      await endProcessesOfHome(home)
      if (!keepHome) {
        try {
          fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 })
        } catch (e) {
          console.warn(`temporary home ${home} left behind: ${e}`)
        }
      }
    },
  }
}

/**
 * Captures a top-level window (frame and all) from the X server into build/test-artefacts. The web
 * view reaches the X server a moment after the page is ready, so an all-one-colour capture is
 * retried for a while.
 */
export async function screenshotWindow(windowId: string, name: string): Promise<string> {
  fs.mkdirSync(artefactDir, { recursive: true })
  const file = path.join(artefactDir, `${name}.png`)
  const deadline = Date.now() + 15_000
  // The X server shows what the compositor last presented, which trails the page by a few frames:
  // wait for a picture that is not blank and stays the same across two captures.
  let previous = ''
  do {
    execFileSync('import', ['-window', windowId, file])
    const spread = Number(execFileSync('convert', [file, '-format', '%[fx:standard_deviation]', 'info:'], { encoding: 'utf8' }))
    const signature = execFileSync('identify', ['-format', '%#', file], { encoding: 'utf8' })
    if (spread > 0 && signature === previous) return file
    previous = signature
    await new Promise((r) => setTimeout(r, 500))
  } while (Date.now() < deadline)
  throw new Error(`window ${windowId} did not settle on a picture`)
}

/** Top-level X windows with this exact title, as [id, width, height]. */
export function windowsTitled(title: string): Array<{ id: string; width: number; height: number }> {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' })
  return tree
    .split('\n')
    .filter((l) => l.includes(`"${title}":`))
    .map((l) => {
      const [, id, width, height] = /^\s*(0x[0-9a-f]+) .* (\d+)x(\d+)\+/.exec(l) ?? []
      return { id, width: Number(width), height: Number(height) }
    })
    .filter((w) => w.id && !(w.width === 10 && w.height === 10)) // GTK's hidden leader windows
}
