import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser } from 'playwright-core'
import { editorDist, launchChromium, newPage } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'

let browser: Browser
let server: StaticServer

beforeAll(async () => {
  server = await serveFolder(editorDist, { spa: true })
  browser = await launchChromium()
})
afterAll(async () => {
  await browser?.close()
  await server?.close()
})

test('the editor build starts in Chromium without the host bridge, on the hub\'s templates', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await expect.poll(() => page.getByRole('tab', { selected: true }).textContent()).toContain('Templates')
  expect(await page.evaluate(() => 'zarvokHost' in window)).toBe(false)
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark')
  expect(errors).toEqual([])
  await context.close()
})
