// The Build window in Chromium against the editor as `make serve` serves it: a standalone target
// whose shell is not there (the Mac one) fails with the not-found message and leaves no archive (the
// server answers the shell's path with 404, not with the editor's page); the Linux and Windows
// targets, whose shells `make` builds, give an archive with the shell executable beside the game.

import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { spawn, type ChildProcess } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import JSZip from 'jszip'
import { createBlankProject } from '../support/editorProject'
import { editorDist, launchChromium, newPage, repoRoot } from '../support/browser'
import { freePort } from '../support/webdriver'

let browser: Browser
let serve: ChildProcess
let url: string

beforeAll(async () => {
  const port = await freePort()
  serve = spawn('node', [path.join(repoRoot, 'scripts/serve.mjs'), '--port', String(port)], { cwd: repoRoot, stdio: ['ignore', 'pipe', 'pipe'] })
  url = await new Promise<string>((resolve, reject) => {
    let out = ''
    serve.stdout!.on('data', (d) => {
      out += String(d)
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(out)
      if (found) resolve(found[0])
    })
    serve.stderr!.on('data', (d) => (out += String(d)))
    serve.once('exit', (code) => reject(new Error(`serve.mjs ended (${code}):\n${out}`)))
  })
  browser = await launchChromium()
})
afterAll(async () => {
  await browser?.close()
  serve?.kill()
})

async function addStartScene(page: Page, folder: string) {
  await page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory()
    const dir = await (await root.getDirectoryHandle('projects')).getDirectoryHandle(name)
    const write = async (path: string[], text: string) => {
      let d = dir
      for (const p of path.slice(0, -1)) d = await d.getDirectoryHandle(p, { create: true })
      const w = await (await d.getFileHandle(path[path.length - 1], { create: true })).createWritable()
      await w.write(text)
      await w.close()
    }
    const read = async (file: string) => JSON.parse(await (await (await dir.getFileHandle(file)).getFile()).text())
    await write(
      ['assets', 'scenes', 'Start.zvsc'],
      JSON.stringify({
        version: 1, name: 'Start', description: '', refImage: { path: '' },
        root: { name: 'Start', id: '__root__', type: 'container', visible: true, userSelect: true, x: 0, y: 0, w: 1280, h: 720, rotation: 0, opacity: 1, zIndex: 0, props: { bgColor: '#000' }, children: [] },
      }),
    )
    const metas = await read('file-metas.json')
    metas.assets['e2e-scene'] = { path: 'assets/scenes/Start.zvsc', type: 'scene', copyToBuild: true, props: {} }
    await write(['file-metas.json'], JSON.stringify(metas, null, 2))
    const settings = await read('project.json')
    settings['build.startScene'] = 'Start'
    await write(['project.json'], JSON.stringify(settings, null, 2))
  }, folder)
}

test('a missing shell fails the build with its message and no archive; the Linux and Windows shells are packed', async () => {
  // The Mac shell is never built here; the Linux and Windows ones are, by make.
  expect(fs.existsSync(path.join(editorDist, 'runtime-shells/mac/ZarvokPlayer'))).toBe(false)
  expect(fs.existsSync(path.join(editorDist, 'runtime-shells/windows/ZarvokPlayer.exe'))).toBe(true)
  expect(fs.existsSync(path.join(editorDist, 'runtime-shells/linux/ZarvokPlayer'))).toBe(true)

  const { context, page, errors } = await newPage(browser)
  await page.goto(url)
  expect(
    await page.evaluate(async () =>
      Promise.all(
        ['/runtime-shells/windows/ZarvokPlayer.exe', '/runtime-shells/mac/ZarvokPlayer', '/runtime-shells/nothing', '/runtime-shells/linux/ZarvokPlayer'].map(
          async (p) => (await fetch(p)).status,
        ),
      ),
    ),
  ).toEqual([200, 404, 404, 200])

  await createBlankProject(page, 'Shell Game')
  await addStartScene(page, 'Shell Game')
  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Shell Game')
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Build', exact: true }).click()
  const panel = page.getByRole('dialog', { name: 'Build' })
  await panel.locator('[data-test=mode-dev]').click()

  await panel.locator('[data-test=target]').selectOption({ label: 'Mac App' })
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=error]').waitFor({ timeout: 30_000 })
  const message =
    'Standalone Mac shell binary not found at /runtime-shells/mac/ZarvokPlayer - build it first (see game-shell/README.md)'
  expect(await panel.locator('[data-test=error]').textContent()).toContain(message)
  expect(await panel.locator('[data-test=log]').textContent()).toContain(message)
  expect(await panel.getByRole('button', { name: 'Download ZIP' }).count()).toBe(0)
  expect(await panel.locator('[data-test=log]').textContent()).not.toContain('Build complete')

  await panel.locator('[data-test=target]').selectOption({ label: 'Linux App' })
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=done]').waitFor({ timeout: 30_000 })
  const [download] = await Promise.all([page.waitForEvent('download'), panel.getByRole('button', { name: 'Download ZIP' }).click()])
  const zip = await JSZip.loadAsync(fs.readFileSync((await download.path())!))
  const shell = zip.file('ZarvokPlayer')!
  expect(Number(shell.unixPermissions) & 0o777).toBe(0o755)
  expect(Buffer.from(await shell.async('uint8array')).equals(fs.readFileSync(path.join(editorDist, 'runtime-shells/linux/ZarvokPlayer')))).toBe(true)
  expect(zip.file('game/index.html')).not.toBeNull()

  await panel.locator('[data-test=target]').selectOption({ label: 'Windows App' })
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=done]').waitFor({ timeout: 30_000 })
  const [windowsDownload] = await Promise.all([page.waitForEvent('download'), panel.getByRole('button', { name: 'Download ZIP' }).click()])
  const windowsZip = await JSZip.loadAsync(fs.readFileSync((await windowsDownload.path())!))
  const exe = windowsZip.file('ZarvokPlayer.exe')!
  expect(Buffer.from(await exe.async('uint8array')).equals(fs.readFileSync(path.join(editorDist, 'runtime-shells/windows/ZarvokPlayer.exe')))).toBe(true)
  expect(Object.keys(windowsZip.files).filter((name) => !name.startsWith('game/')).sort()).toEqual(['README.txt', 'ZarvokPlayer.exe', 'shell.config.json'])
  expect(windowsZip.file('game/index.html')).not.toBeNull()
  expect(errors.filter((e) => !e.includes('404'))).toEqual([])
  await context.close()
})
