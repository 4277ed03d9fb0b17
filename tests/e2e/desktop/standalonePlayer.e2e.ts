// A game exported for Linux by the real command line, unzipped as a player would, and played in the
// real player shell under Xvfb through WebKitWebDriver: the window, saves across a restart, and two
// games that keep their saves apart.
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { execFile, execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { promisify } from 'node:util'
import { writeGameProject } from '../support/builtGame'
import { repoRoot } from '../support/browser'
import { endProcessesOfHome, startDesktopHost, windowsTitled } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'
import { WebDriver, type Session } from '../support/webdriver'
import { testScenes } from '../fixtures/testScenes'

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-player-e2e-'))
// The player's home: the shell keeps each game's web data below it.
const home = path.join(work, 'home')
const dataHome = path.join(home, '.local/share')

async function exportGame(name: string, size: { width: number; height: number }): Promise<string> {
  const projectDir = writeGameProject({ name, scenes: testScenes('title'), startScene: 'title', variables: { gold: 10 }, ...size })
  const archive = path.join(work, `${name}.zip`)
  try {
    await promisify(execFile)(
      path.join(repoRoot, 'bin/zarvok'),
      ['build', projectDir, '--target', 'standalone-linux', '--dev', '--out', archive],
      { cwd: repoRoot },
    )
  } finally {
    fs.rmSync(projectDir, { recursive: true, force: true })
  }
  const unpacked = path.join(work, 'unzipped', name)
  fs.mkdirSync(unpacked, { recursive: true })
  execFileSync('unzip', ['-q', archive, '-d', unpacked])
  return unpacked
}

interface Player {
  session: Session
  driver: WebDriver
  stop(): Promise<void>
}

/**
 * Starts the unzipped ZarvokPlayer with another working folder (one that holds a decoy game of its
 * own), as a double-click from a file manager would.
 */
async function startPlayer(unpacked: string): Promise<Player> {
  const elsewhere = path.join(work, 'elsewhere')
  fs.mkdirSync(path.join(elsewhere, 'game'), { recursive: true })
  fs.writeFileSync(path.join(elsewhere, 'game/index.html'), '<title>decoy</title>')
  const launcher = path.join(work, 'launch.sh')
  fs.writeFileSync(launcher, `#!/bin/sh\ncd "${elsewhere}" && exec "${path.join(unpacked, 'ZarvokPlayer')}" "$@"\n`, { mode: 0o755 })
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    NO_AT_BRIDGE: '1',
  }
  const driver = await WebDriver.start(env)
  let session: Session
  try {
    session = await driver.newSession({
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: launcher, args: ['--automation'] } },
    })
  } catch (e) {
    await driver.stop()
    throw new Error(`${e}\n${driver.log.join('')}`)
  }
  return {
    session,
    driver,
    async stop() {
      await Promise.race([session.delete().catch(() => {}), new Promise((r) => setTimeout(r, 10_000))])
      await driver.stop()
      await endProcessesOfHome(home)
    },
  }
}

const gameReady = (session: Session) =>
  waitFor(
    async () => (await session.execute(`return typeof SceneManager !== 'undefined' && SceneManager.GetCurrentScene() === 'title'`)) === true,
    'the start scene',
  )

let nightfall: string
let dawn: string

beforeAll(async () => {
  fs.mkdirSync(dataHome, { recursive: true })
  nightfall = await exportGame('Nightfall', { width: 900, height: 600 })
  dawn = await exportGame('Dawn', { width: 640, height: 480 })
})
afterAll(() => {
  fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 })
})

test('the unzipped archive keeps its layout and the shell stays executable', () => {
  expect(fs.readdirSync(nightfall).sort()).toEqual(['README.txt', 'ZarvokPlayer', 'game', 'shell.config.json'])
  expect(fs.statSync(path.join(nightfall, 'ZarvokPlayer')).mode & 0o777).toBe(0o755)
  expect(fs.readFileSync(path.join(nightfall, 'ZarvokPlayer')).subarray(0, 4)).toEqual(Buffer.from([0x7f, 0x45, 0x4c, 0x46]))
  expect(JSON.parse(fs.readFileSync(path.join(nightfall, 'shell.config.json'), 'utf8'))).toEqual({ title: 'Nightfall', width: 900, height: 600 })
})

describe('playing', () => {
  test('one window titled from the config at its inner size; a save survives quitting and restarting', async () => {
    const first = await startPlayer(nightfall)
    try {
      const { session } = first
      await gameReady(session)
      expect(await session.url()).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/)
      expect(await session.title()).not.toBe('decoy')
      const windows = windowsTitled('Nightfall')
      expect(windows).toHaveLength(1)
      expect(windows[0]).toMatchObject({ width: 900, height: 600 })
      expect(await session.execute(`return Application.GetPlatform()`)).toBe('desktop')

      await session.execute(`Store.Set('gold', 77); SaveManager.Save(2)`)
      expect(JSON.parse(await session.execute(`return localStorage.getItem('myGame_slot_2')`))).toMatchObject({
        state: { gold: 77, scene: 'title' },
      })
      // Quit from the game, as a main menu's button would: the window goes and the process ends.
      await session.execute(`setTimeout(() => Application.Quit(), 50)`)
      await waitFor(async () => windowsTitled('Nightfall').length === 0, 'the window closed')
    } finally {
      await first.stop()
    }

    const second = await startPlayer(nightfall)
    try {
      const { session } = second
      await gameReady(session)
      expect(await session.execute(`return Store.Get('gold')`)).toBe(10)
      expect(await session.execute(`return SaveManager.Exists(2)`)).toBe(true)
      expect(await session.execute(`return SaveManager.Load(2)`)).toBe(true)
      expect(await session.execute(`return Store.Get('gold')`)).toBe(77)
    } finally {
      await second.stop()
    }
    // The saves live in a folder of this game's own under the player's data folder.
    const folders = fs.readdirSync(path.join(dataHome, 'zarvok-player'))
    expect(folders.filter((f) => f.startsWith('nightfall-'))).toHaveLength(1)
  })

  test("another game sees none of the first game's saves", async () => {
    const player = await startPlayer(dawn)
    try {
      const { session } = player
      await gameReady(session)
      expect(windowsTitled('Dawn')[0]).toMatchObject({ width: 640, height: 480 })
      expect(await session.execute(`return [SaveManager.Exists(1), SaveManager.Exists(2), localStorage.length]`)).toEqual([false, false, 0])
    } finally {
      await player.stop()
    }
    const folders = fs.readdirSync(path.join(dataHome, 'zarvok-player')).sort()
    expect(folders.map((f) => f.replace(/-[0-9a-f]{16}$/, ''))).toEqual(['dawn', 'nightfall'])
  })
})

test('the desktop editor serves the Linux and Windows shells it embeds, and 404 for any other shell path', async () => {
  const host = await startDesktopHost()
  try {
    const answers = await host.session.evaluate(
      `return await Promise.all(arguments[0].map(async (p) => {
         const r = await fetch(p)
         const bytes = new Uint8Array(await r.arrayBuffer())
         return [r.status, bytes.length, Array.from(bytes.slice(0, 4))]
       }))`,
      [['/runtime-shells/linux/ZarvokPlayer', '/runtime-shells/windows/ZarvokPlayer.exe', '/runtime-shells/mac/ZarvokPlayer', '/runtime-shells/']],
    )
    const shell = fs.readFileSync(path.join(repoRoot, 'build/native/game-shell/ZarvokPlayer'))
    const windowsShell = fs.readFileSync(path.join(repoRoot, 'build/editor-dist/runtime-shells/windows/ZarvokPlayer.exe'))
    expect(answers).toEqual([
      [200, shell.length, [0x7f, 0x45, 0x4c, 0x46]],
      [200, windowsShell.length, [0x4d, 0x5a, 0x90, 0x00]],
      [404, 0, []],
      [404, 0, []],
    ])
  } finally {
    await host.stop()
  }
})
