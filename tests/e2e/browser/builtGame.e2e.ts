import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { spawnSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import type { Browser } from 'playwright-core'
import { launchChromium, newPage, repoRoot, screenshot } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'

// A small project on disk, built by the bundled command line exactly as an author would, unzipped
// and served like any static web host, then played in Chromium.

const zarvok = path.join(repoRoot, 'bin', 'zarvok')

function node(id: string, type: string, props: Record<string, unknown>, extra: Record<string, unknown> = {}) {
  return {
    name: id, id, type, visible: true, userSelect: true, x: 40, y: 40, w: 400, h: 80, rotation: 0,
    scaleX: 1, scaleY: 1, skewX: 0, skewY: 0, originX: 50, originY: 50, opacity: 1, zIndex: 0, props, children: [],
    ...extra,
  }
}

function scene(name: string, children: unknown[], props: Record<string, unknown> = {}) {
  return {
    version: 1, name, description: '', refImage: { path: '' },
    root: { ...node('__root__', 'container', { bgColor: '#102030', ...props }), name, x: 0, y: 0, w: 1280, h: 720, children },
  }
}

const PROJECT: Record<string, unknown> = {
  'project.json': {
    name: 'Built <Game>',
    'build.startScene': 'Title Screen',
    'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 2 }],
    'display.width': 1280,
    'display.height': 720,
    'modules.narrative': false,
  },
  'styles.json': [],
  'assets/scenes/Title Screen.zvsc': scene(
    'Title Screen',
    [
      node('tex-greeting', 'text', { content: 'Hello from the build', fontSize: 32, color: '#ffffff' }),
      node('btn-next', 'button', { action: 'changeScene', actionTarget: 'second_scene', css: ['background: #444'] }, { y: 200, w: 200, h: 60 }),
    ],
    { scriptRef: 'assets/scripts/Title Script.zvss' },
  ),
  'assets/scenes/Second Scene.zvsc': scene('Second Scene', [node('tex-second', 'text', { content: 'The second scene', color: '#ffffff' })]),
  'assets/scripts/Title Script.zvss': 'onStart() {\n\twindow.titleStarted = (window.titleStarted || 0) + 1\n},',
}

function writeProject(files: Record<string, unknown>): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-e2e-project-'))
  const metas: Record<string, object> = {}
  for (const [rel, value] of Object.entries(files)) {
    const file = path.join(dir, ...rel.split('/'))
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, typeof value === 'string' ? value : JSON.stringify(value, null, 2))
    if (rel.startsWith('assets/')) metas[`m${Object.keys(metas).length}`] = { path: rel, type: 'x', copyToBuild: true, props: {} }
  }
  fs.writeFileSync(path.join(dir, 'file-metas.json'), JSON.stringify({ version: 1, assets: metas }, null, 2))
  return dir
}

const temp: string[] = []
afterAll(() => {
  for (const d of temp) fs.rmSync(d, { recursive: true, force: true })
})

describe('zarvok build (the bundled command)', () => {
  test('a failing build prints the error and exits non-zero, writing nothing', () => {
    const dir = writeProject({ ...PROJECT, 'project.json': { name: 'No Start' } })
    temp.push(dir)
    const run = spawnSync(zarvok, ['build', dir, '--out', path.join(dir, 'out.zip')], { encoding: 'utf8' })
    expect(run.status).toBe(1)
    expect(run.stderr).toContain('✗ Build failed: No start scene configured')
    expect(fs.existsSync(path.join(dir, 'out.zip'))).toBe(false)
  })
})

describe('a built game in Chromium', () => {
  let browser: Browser
  let server: StaticServer
  let gameDir: string

  beforeAll(async () => {
    const dir = writeProject(PROJECT)
    temp.push(dir)
    const zipPath = path.join(dir, 'game.zip')
    const run = spawnSync(zarvok, ['build', dir, '--out', zipPath], { encoding: 'utf8' })
    expect(run.stderr.split('\n').filter((l) => l.includes('✗'))).toEqual([])
    expect(run.status).toBe(0)
    gameDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-e2e-game-'))
    temp.push(gameDir)
    const zip = await JSZip.loadAsync(fs.readFileSync(zipPath))
    for (const entry of Object.values(zip.files)) {
      if (entry.dir) continue
      const target = path.join(gameDir, ...entry.name.split('/'))
      fs.mkdirSync(path.dirname(target), { recursive: true })
      fs.writeFileSync(target, await entry.async('nodebuffer'))
    }
    server = await serveFolder(gameDir)
    browser = await launchChromium()
  })
  afterAll(async () => {
    await browser?.close()
    await server?.close()
  })

  test('boots through the built-in splash into the start scene, which plays and switches scenes', async () => {
    const { context, page, errors } = await newPage(browser)
    const missing: string[] = []
    page.on('response', (r) => {
      if (r.status() >= 400) missing.push(new URL(r.url()).pathname.slice(1))
    })
    await page.goto(server.url)
    expect(await page.title()).toBe('Built <Game>')
    await page.locator('.zarvok_splash-container').waitFor({ timeout: 10_000 })
    await expect.poll(() => page.locator('.zarvok_splash-container img').getAttribute('src')).toBe(
      'assets/zarvok_splash/zarvok_mark.svg',
    )
    await expect.poll(() => page.locator('.zarvok_splash-container img').evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0)
    await screenshot(page, 'built-game-splash')
    await page.getByText('Hello from the build').waitFor({ timeout: 15_000 })
    await expect.poll(() => page.evaluate(() => (window as unknown as { titleStarted?: number }).titleStarted)).toBe(1)
    await screenshot(page, 'built-game-title')
    await page.locator('button.scene-btn-next').click()
    await page.getByText('The second scene').waitFor({ timeout: 10_000 })
    expect(errors).toEqual([])
    expect(missing).toEqual([])
    await context.close()
  })
})
