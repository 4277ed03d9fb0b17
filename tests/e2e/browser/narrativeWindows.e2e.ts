// The windows of characters, styles, fonts and variables, driven as an author would in Chromium,
// against a project in the browser's real private storage.

import http from 'node:http'
import path from 'node:path'
import type { AddressInfo } from 'node:net'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { build } from 'vite'
import vue from '@vitejs/plugin-vue'
import type { Browser, Page } from 'playwright-core'
import { launchChromium, newPage, repoRoot, screenshot } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { versionDefine } from '../support/productVersion'

const harnessOut = path.join(repoRoot, 'build/test-pages/narrativeHarness')
let browser: Browser
let server: StaticServer

// A 16×16 orange PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQAQMAAAAlPW0iAAAAA1BMVEXZijoiQpoWAAAADElEQVQI12NgIA0AAAAwAAHHqoWOAAAAAElFTkSuQmCC'

beforeAll(async () => {
  await build({
    configFile: false,
    logLevel: 'warn',
    define: versionDefine,
    root: path.join(repoRoot, 'tests/e2e/browser/narrativeHarness'),
    base: '/',
    plugins: [vue()],
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    build: { outDir: harnessOut, emptyOutDir: true, chunkSizeWarningLimit: 4096 },
  })
  server = await serveFolder(harnessOut)
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await server?.close()
})

type Harness = {
  createProject(name: string): Promise<boolean>
  restore(): Promise<boolean>
  show(kind: string, props?: Record<string, unknown>): void
  mayClose(windowId: string): Promise<boolean>
  saveAll(): Promise<boolean>
  readText(path: string): Promise<string | null>
  writeBytes(folder: string, name: string, base64: string): Promise<boolean>
  writeText(path: string, text: string): Promise<void>
  files: { createCharacterFile(p: string[]): Promise<boolean> }
  index: { fileMetas: { path: string; props: Record<string, unknown> }[] }
}

async function openHarness(page: Page): Promise<void> {
  await page.goto(server.url)
  await page.waitForFunction(() => (window as unknown as { harnessReady?: boolean }).harnessReady === true)
}

function call<T>(page: Page, fn: (h: Harness, arg: any) => T | Promise<T>, arg?: unknown): Promise<T> {
  return page.evaluate(
    ([source, a]) => {
      const f = new Function(`return (${source})`)() as (h: unknown, a: unknown) => unknown
      return f((window as unknown as { harness: unknown }).harness, a)
    },
    [fn.toString(), arg] as const,
  ) as Promise<T>
}

const dialog = (page: Page) => page.locator('.zv-modal')
const menuItem = (page: Page, label: string) => page.locator('.zv-menu-item', { hasText: label }).first()

async function prompt(page: Page, text: string): Promise<void> {
  await dialog(page).locator('input').fill(text)
  await dialog(page).locator('.zv-modal-footer .zv-btn').last().click()
}

describe('variables manager', () => {
  test('variables of every type are written to variables.json at once, survive a reload and undo', async () => {
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    expect(await call(page, (h) => h.createProject('Vars'))).toBe(true)
    await call(page, (h) => h.show('variablesManager'))
    await expect.poll(() => page.getByText('No Variables Yet').count()).toBe(1)

    async function add(name: string, type: string, fill: () => Promise<void>) {
      await page.locator('[data-test=variable-add]').click()
      await page.locator('[data-test=variable-name]').fill(name)
      await page.locator(`[data-test=variable-type-${type}]`).click()
      await fill()
      await page.locator('[data-test=variable-save]').click()
    }
    await add('playerName', 'string', () => page.locator('[data-test=variable-value]').fill('Alice'))
    await add('score', 'number', () => page.locator('[data-test=variable-value]').fill('10'))
    await add('hasKey', 'boolean', () => page.locator('[data-test=variable-false]').click())
    await add('inventory', 'array', async () => {
      await page.locator('[data-test=variable-add-item]').click()
      await page.locator('[data-test=variable-item-0]').fill('key')
      await page.locator('[data-test=variable-add-item]').click()
      await page.locator('[data-test=variable-item-1]').fill('map')
    })
    await add('stats', 'object', () => page.locator('[data-test=variable-value]').fill('{"hp": 3}'))

    // A second "score" is refused with a blocking alert; the form stays open.
    await add('score', 'number', () => page.locator('[data-test=variable-value]').fill('1'))
    await expect.poll(() => dialog(page).textContent()).toContain('A variable with this name already exists')
    await dialog(page).locator('.zv-modal-footer .zv-btn').last().click()
    await page.locator('[data-test=variable-type-string]').click()
    await page.locator('[data-test=variable-value]').fill('abc')
    await page.locator('[data-test=variable-type-number]').click()
    await page.locator('[data-test=variable-name]').fill('other')
    await page.locator('[data-test=variable-save]').click()
    await expect.poll(() => dialog(page).textContent()).toContain('Please enter a valid number')
    await dialog(page).locator('.zv-modal-footer .zv-btn').last().click()
    await page.getByRole('button', { name: 'Cancel' }).click()

    const summaries = () => page.locator('[data-test=variable-summary]').allTextContents()
    expect(await summaries()).toEqual(['"Alice"', '10', 'false', '[2 items]', '{1 key}'])
    expect(await page.locator('[data-test=variable-count]').textContent()).toBe('5 variables')
    const written = {
      playerName: 'Alice',
      score: 10,
      hasKey: false,
      inventory: ['key', 'map'],
      stats: { hp: 3 },
    }
    await expect.poll(() => call(page, (h) => h.readText('variables.json'))).toBe(JSON.stringify(written, null, 2))
    await screenshot(page, 'variables-manager')

    // Delete "score", then undo: it comes back with its value and place.
    await page.locator('[data-test=variable-card-score] [data-test=variable-menu]').click()
    await menuItem(page, 'Delete Variable').click()
    await expect.poll(() => dialog(page).textContent()).toContain('Delete score?')
    await dialog(page).getByRole('button', { name: 'Delete' }).click()
    await expect.poll(summaries).toEqual(['"Alice"', 'false', '[2 items]', '{1 key}'])
    await page.locator('[data-test=variables-undo]').click()
    await expect.poll(summaries).toEqual(['"Alice"', '10', 'false', '[2 items]', '{1 key}'])
    await expect.poll(() => call(page, (h) => h.readText('variables.json'))).toBe(JSON.stringify(written, null, 2))

    await page.reload()
    await page.waitForFunction(() => (window as unknown as { harnessReady?: boolean }).harnessReady === true)
    expect(await call(page, (h) => h.restore())).toBe(true)
    await call(page, (h) => h.show('variablesManager'))
    await expect.poll(summaries).toEqual(['"Alice"', '10', 'false', '[2 items]', '{1 key}'])
    expect(await call(page, (h) => h.readText('variables.json'))).toBe(JSON.stringify(written, null, 2))
    expect(errors).toEqual([])
    await context.close()
  })
})

describe('style manager', () => {
  test('a style with a selector rule and an animation produces its CSS and is written to styles.json', async () => {
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    expect(await call(page, (h) => h.createProject('Styles'))).toBe(true)
    await call(page, (h) => h.show('styleEditor'))
    await expect.poll(() => page.locator('[data-test=style-count]').textContent()).toBe('2 styles')
    await screenshot(page, 'style-manager-list')

    await page.locator('[data-test=style-add]').click()
    await page.locator('[data-test=style-key]').pressSequentially('My Glow!')
    expect(await page.locator('[data-test=style-key]').inputValue()).toBe('my_glow')
    await screenshot(page, 'style-manager-form-top')
    await page.locator('[data-test=style-rules-add]').click()
    await page.locator('[data-test=style-rules-rule]').first().fill('color: #62b5c6')
    await page.locator('[data-test=style-advanced]').click()
    await page.locator('[data-test=style-group-add]').click()
    await page.locator('[data-test=style-group-selector]').fill(':hover')
    await page.locator('[data-test=style-group-0-rule]').fill('cursor: pointer')
    await page.locator('[data-test=style-animation-presets]').click()
    await menuItem(page, 'Pulse').click()
    await page.locator('[data-test=style-animation-presets]').click()
    await menuItem(page, 'Pulse').click()

    const css = [
      '.style-my_glow { display: inline-block; color: #62b5c6; animation: pulse 1.5s ease infinite; }',
      '.style-my_glow:hover { cursor: pointer; }',
      '@keyframes pulse { 0%, 100% { opacity: 1 } 50% { opacity: 0.4 } }',
    ].join('\n')
    await expect.poll(() => page.locator('[data-test=style-css]').textContent()).toBe(css)
    expect(await page.locator('#doravizo-preview-style').evaluate((el) => el.textContent)).toContain('.doravizo-preview-target:hover { cursor: pointer; }')
    expect(await page.locator('.cm-content').first().textContent()).toBe('0%, 100% { opacity: 1 } 50% { opacity: 0.4 }')
    await screenshot(page, 'style-manager-form')

    await page.locator('[data-test=style-save]').click()
    await expect.poll(() => page.locator('[data-test=style-count]').textContent()).toBe('3 styles')
    const storedStyles = async () => JSON.parse((await call(page, (h) => h.readText('styles.json')))!) as unknown[]
    await expect.poll(async () => (await storedStyles()).length).toBe(3)
    expect((await storedStyles())[2]).toEqual({
      key: 'my_glow',
      css: ['color: #62b5c6', 'animation: pulse 1.5s ease infinite'],
      groups: [{ selector: ':hover', css: ['cursor: pointer'] }],
      animations: [{ key: 'pulse', animation: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }' }],
    })
    expect(await page.locator('#doravizo-preview-style').count()).toBe(0)
    await screenshot(page, 'style-manager-after-add')

    // A key that is taken is refused.
    await page.locator('[data-test=style-add]').click()
    await page.locator('[data-test=style-key]').fill('link')
    await page.locator('[data-test=style-save]').click()
    await expect.poll(() => page.locator('[data-test=style-error]').textContent()).toBe('A style with this key already exists')
    await page.locator('[data-test=style-cancel]').click()

    // Duplicate, then undo it from the keyboard outside text fields.
    await page.locator('[data-test=style-card-link] [data-test=style-menu]').click()
    await menuItem(page, 'Duplicate Style').click()
    await expect.poll(() => page.locator('[data-test=style-card-link_copy]').count()).toBe(1)
    await page.locator('[data-test=style-count]').click()
    await page.keyboard.press('Control+z')
    await expect.poll(() => page.locator('[data-test=style-card-link_copy]').count()).toBe(0)
    await page.keyboard.press('Control+Shift+z')
    await expect.poll(() => page.locator('[data-test=style-card-link_copy]').count()).toBe(1)
    await expect
      .poll(async () => JSON.parse((await call(page, (h) => h.readText('styles.json')))!).map((s: { key: string }) => s.key))
      .toEqual(['base', 'link', 'my_glow', 'link_copy'])
    expect(errors).toEqual([])
    await context.close()
  })
})

describe('character editor', () => {
  test('a character with a variant and an image is saved, reopened and undone', async () => {
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    expect(await call(page, (h) => h.createProject('Chars'))).toBe(true)
    expect(await call(page, (h, png) => h.writeBytes('assets/characters/Hero/Images', 'hero idle.png', png), PNG)).toBe(true)
    expect(await call(page, (h) => h.files.createCharacterFile(['assets', 'characters', 'Hero.zvch']))).toBe(true)
    const file = 'assets/characters/Hero.zvch'
    await call(page, (h, p) => h.show('character', { path: p.split('/') }), file)
    await expect.poll(() => page.locator('[data-test=character-name]').inputValue()).toBe('Hero')

    await page.locator('[data-test=character-key]').fill('')
    await page.locator('[data-test=character-key]').pressSequentially('Big Bad Wolf!')
    expect(await page.locator('[data-test=character-key]').inputValue()).toBe('big_bad_wolf')
    await page.locator('[data-test=character-image]').click()
    await page.locator('[data-zv-menu] .search input').fill('idle')
    await menuItem(page, 'hero idle.png').click()
    await page.locator('[data-test=variant-add]').click()
    await prompt(page, 'angry')
    await page.locator('[data-test=variant-add]').click()
    await prompt(page, 'angry')
    await expect.poll(() => dialog(page).textContent()).toContain('Already exists')
    await dialog(page).getByRole('button', { name: 'Cancel' }).click()
    await page.locator('[data-test=variant-image-angry]').click()
    await menuItem(page, 'hero idle.png').click()
    await page.locator('[data-test=character-properties-add]').click()
    await prompt(page, 'age')
    await page.locator('[data-test=character-properties-type]').selectOption('number')
    await page.locator('[data-test=character-properties-value]').fill('30')
    await expect.poll(() => page.locator('[data-test=character-status]').textContent()).toBe('Unsaved changes')
    await screenshot(page, 'character-editor')

    await page.locator('[data-test=character-save]').click()
    await expect.poll(() => page.locator('[data-test=character-status]').textContent()).toBe('Saved')
    const saved = JSON.parse((await call(page, (h, p) => h.readText(p), file))!)
    expect(saved).toEqual({
      key: 'big_bad_wolf',
      name: 'Hero',
      description: '',
      image: 'assets/characters/Hero/Images/hero idle.png',
      tags: [],
      variants: { angry: { image: 'assets/characters/Hero/Images/hero idle.png', properties: {} } },
      properties: { age: { type: 'number', value: 30 } },
    })
    const meta = await call(page, (h, p) => h.index.fileMetas.find((m) => m.path === p)?.props, file)
    expect(meta).toEqual({ key: 'big_bad_wolf', variants: ['angry'] })

    // Reopen: the saved character comes back; an edit is undone with Ctrl+Z outside the text fields.
    await call(page, (h, p) => h.show('character', { path: p.split('/') }), file)
    await expect.poll(() => page.locator('[data-test=variant-angry]').count()).toBe(1)
    await page.locator('[data-test=character-name]').fill('Wolf')
    await page.waitForTimeout(700)
    await page.locator('[data-test=character-status]').click()
    await page.keyboard.press('Control+z')
    await expect.poll(() => page.locator('[data-test=character-name]').inputValue()).toBe('Hero')
    await page.keyboard.press('Control+Shift+z')
    await expect.poll(() => page.locator('[data-test=character-name]').inputValue()).toBe('Wolf')
    await page.keyboard.press('Control+s')
    await expect.poll(async () => JSON.parse((await call(page, (h, p) => h.readText(p), file))!).name).toBe('Wolf')

    // Closing with unsaved changes asks first; the workspace's "save all" writes them.
    await page.locator('[data-test=character-notes]').fill('Huffs and puffs.')
    const closing = call(page, (h) => h.mayClose('character'))
    await expect.poll(() => dialog(page).textContent()).toContain('has unsaved changes. Save them before closing?')
    await dialog(page).getByRole('button', { name: 'Cancel' }).click()
    expect(await closing).toBe(false)
    expect(await call(page, (h) => h.saveAll())).toBe(true)
    expect(JSON.parse((await call(page, (h, p) => h.readText(p), file))!).description).toBe('Huffs and puffs.')
    expect(await call(page, (h) => h.mayClose('character'))).toBe(true)
    expect(errors).toEqual([])
    await context.close()
  })

  test('a character file that is not JSON is shown with its error and kept until the author replaces it', async () => {
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    expect(await call(page, (h) => h.createProject('Broken'))).toBe(true)
    const file = 'assets/characters/Villain.zvch'
    const broken = '{"key": "villain", "name": '
    await call(page, (h, [p, text]) => h.writeText(p, text), [file, broken])
    await call(page, (h, p) => h.show('character', { path: p.split('/') }), file)
    await expect.poll(() => page.locator('[data-test=character-unreadable]').count()).toBe(1)
    await screenshot(page, 'character-unreadable')
    await page.keyboard.press('Control+s')
    expect(await call(page, (h, p) => h.readText(p), file)).toBe(broken)

    await page.locator('[data-test=character-replace]').click()
    await dialog(page).getByRole('button', { name: 'Replace' }).click()
    await expect.poll(() => page.locator('[data-test=character-name]').inputValue()).toBe('Villain')
    expect(await call(page, (h, p) => h.readText(p), file)).toBe(broken)
    await page.locator('[data-test=character-save]').click()
    await expect.poll(async () => JSON.parse((await call(page, (h, p) => h.readText(p), file))!).key).toBe('Villain')
    expect(errors).toEqual([])
    await context.close()
  })
})

describe('font manager', () => {
  function fontService(): Promise<{ url: string; requests: string[]; close(): Promise<void> }> {
    const requests: string[] = []
    const srv = http.createServer((req, res) => {
      requests.push(req.url ?? '')
      const headers = { 'Access-Control-Allow-Origin': '*' }
      const { port } = srv.address() as AddressInfo
      if (req.url?.startsWith('/css2')) {
        const css = [400, 700]
          .map((w) => `/* latin */\n@font-face {\n  font-family: 'Nova Mono';\n  font-style: normal;\n  font-weight: ${w};\n  src: url(http://127.0.0.1:${port}/files/nova-${w}.woff2) format('woff2');\n}`)
          .join('\n')
        res.writeHead(200, { ...headers, 'Content-Type': 'text/css' }).end(css)
      } else if (req.url?.startsWith('/files/')) {
        res.writeHead(200, { ...headers, 'Content-Type': 'font/woff2' }).end(Buffer.from([0x77, 0x4f, 0x46, 0x32]))
      } else res.writeHead(404, headers).end()
    })
    return new Promise((resolve) =>
      srv.listen(0, '127.0.0.1', () =>
        resolve({
          url: `http://127.0.0.1:${(srv.address() as AddressInfo).port}`,
          requests,
          close: () => new Promise<void>((r) => srv.close(() => r())),
        }),
      ),
    )
  }

  test('a family is downloaded from the web-font service into assets/fonts and listed as installed', async () => {
    const service = await fontService()
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    await page.evaluate((url) => localStorage.setItem('app_settings_webFonts_serviceUrl', JSON.stringify(url)), service.url)
    expect(await call(page, (h) => h.createProject('Fonts'))).toBe(true)
    await call(page, (h) => h.show('fontManager'))
    await expect.poll(() => page.getByText('No fonts installed').count()).toBe(1)
    await page.locator('[data-test=fonts-tab-download]').click()
    await page.locator('[data-test=font-search]').fill('nova mono')
    await expect.poll(() => service.requests.some((r) => r.startsWith('/css2?family=Nova+Mono:wght@400'))).toBe(true)
    await page.locator('[data-test="web-font-Nova Mono"] [data-test=font-download]').click()
    await expect.poll(() => page.locator('[data-test="web-font-Nova Mono"]').textContent()).toContain('✓ Installed')
    await screenshot(page, 'font-manager-download')
    const paths = await call(page, (h) => h.index.fileMetas.map((m) => m.path).filter((p) => p.startsWith('assets/fonts/')))
    expect(paths.sort()).toEqual(['assets/fonts/Nova Mono/NovaMono-400.woff2', 'assets/fonts/Nova Mono/NovaMono-700.woff2', 'assets/fonts/Nova Mono/NovaMono.css'])
    expect(await call(page, (h) => h.readText('assets/fonts/Nova Mono/NovaMono.css'))).toContain("src: url('./NovaMono-700.woff2') format('woff2');")

    await page.locator('[data-test=fonts-tab-installed]').click()
    await expect.poll(() => page.locator('[data-test="font-group-Nova Mono"]').textContent()).toContain('400, 700')
    await screenshot(page, 'font-manager-installed')
    expect(errors).toEqual([])
    await context.close()
    await service.close()
  })

  test('an unreachable web-font service is reported plainly', async () => {
    const service = await fontService()
    const address = service.url
    await service.close()
    const { context, page, errors } = await newPage(browser)
    await openHarness(page)
    await page.evaluate((url) => localStorage.setItem('app_settings_webFonts_serviceUrl', JSON.stringify(url)), address)
    expect(await call(page, (h) => h.createProject('Offline'))).toBe(true)
    await call(page, (h) => h.show('fontManager'))
    await page.locator('[data-test=fonts-tab-download]').click()
    await expect.poll(() => page.locator('[data-test=font-service-unreachable]').count(), { timeout: 15_000 }).toBe(1)
    await page.locator('[data-test=font-search]').fill('Abel')
    await page.locator('[data-test=web-font-Abel] [data-test=font-download]').click()
    await expect.poll(() => page.locator('[data-test=font-download-error]').textContent()).toBe(`Download failed: the web-font service at ${address} cannot be reached`)
    await screenshot(page, 'font-manager-offline')
    expect(errors).toEqual([])
    await context.close()
  })
})
