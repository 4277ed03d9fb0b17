// The project store against Chromium's real private storage and IndexedDB, driven through a small
// page built from the editor's own modules.

import path from 'node:path'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { build } from 'vite'
import type { Browser, Page } from 'playwright-core'
import { launchChromium, newPage, repoRoot } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { versionDefine, productVersion } from '../support/productVersion'

const harnessOut = path.join(repoRoot, 'build/test-pages/storeHarness')
let browser: Browser
let server: StaticServer

beforeAll(async () => {
  await build({
    configFile: false,
    logLevel: 'warn',
    define: versionDefine,
    root: path.join(repoRoot, 'tests/e2e/browser/storeHarness'),
    base: '/',
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    build: { outDir: harnessOut, emptyOutDir: true },
  })
  server = await serveFolder(harnessOut)
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await server?.close()
})

async function run(page: Page, scenario: string): Promise<any> {
  await page.waitForFunction(() => (window as unknown as { harnessReady?: boolean }).harnessReady === true)
  return page.evaluate((name) => (window as unknown as { runScenario: (n: string) => Promise<unknown> }).runScenario(name), scenario)
}

test('store operations keep the asset index in step with private storage, and the session restores', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  const result = await run(page, 'operations')
  expect(result.copies).toEqual(['intro copy.zvsc', 'intro copy 2.zvsc'])
  expect(result.keys).toEqual(['hero', 'old_man'])
  expect(result.renamed).toBe(true)
  expect(result.oldFolder).toEqual([])
  expect(result.pictures).toBe('B')
  expect(result.version).toBe(productVersion)
  const expected = [
    'assets/chapters/first_chapter.zvcp',
    'assets/characters/Hero!.zvch',
    'assets/characters/Old Man.zvch',
    'assets/pictures/a.png',
    'assets/pictures/ui/b.png',
    'assets/scenes/intro copy 2.zvsc',
    'assets/scenes/intro copy.zvsc',
    'assets/scenes/intro.zvsc',
  ]
  expect(result.metaPaths).toEqual(expected)
  expect(result.storedMetaPaths).toEqual(expected)

  await page.reload()
  const restored = await run(page, 'restore')
  expect(restored).toEqual({ restored: true, name: 'Harness', loaded: true, metas: expected.length })
  expect(errors).toEqual([])
  await context.close()
})

test('an unreadable project.json fails the open; other unreadable root files count as absent', async () => {
  const { context, page } = await newPage(browser)
  await page.goto(server.url)
  const result = await run(page, 'corrupt')
  expect(result.error).toMatch(/project\.json is not valid JSON/)
  expect(result.loadedAfterError).toBe(true)
  expect(result.styles).toEqual([])
  expect(JSON.parse(result.metas)).toEqual({ version: 1, assets: {} })
  await context.close()
})

test('a project archive with hostile entry names writes only inside the new project folder', async () => {
  const { context, page } = await newPage(browser)
  await page.goto(server.url)
  const result = await run(page, 'hostileZip')
  expect(result.ok).toBe(true)
  expect(result.tree).toEqual(['projects/Zipped/assets/ok.txt', 'projects/Zipped/file-metas.json', 'projects/Zipped/project.json'])
  expect(result.settings).toMatchObject({ name: 'Zipped', created: 5, 'build.splashScreens': [] })
  expect(result.settings.id).toMatch(/^[0-9a-f]{8}$/)
  await context.close()
})
