// The style, font and variables windows as the workspace of the built editor opens them.

import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser } from 'playwright-core'
import { editorDist, launchChromium, newPage, screenshot } from '../support/browser'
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

test('the title bar opens the style, font and variables windows with their own content', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill('Workspace Windows')
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Workspace Windows')

  await page.getByRole('button', { name: 'Styles Manager' }).click()
  await expect.poll(() => page.locator('[data-test=style-manager] [data-test=style-count]').textContent()).toBe('2 styles')
  await page.getByRole('button', { name: 'Variables Manager' }).click()
  await expect.poll(() => page.locator('[data-test=variables-manager]').getByText('No Variables Yet').count()).toBe(1)
  await page.getByRole('button', { name: 'Font Manager' }).click()
  await expect.poll(() => page.locator('[data-test=font-manager]').getByText('No fonts installed').count()).toBe(1)
  await screenshot(page, 'workspace-narrative-windows')
  expect(errors).toEqual([])
  await context.close()
})
