// The first screen of the built editor in Chromium: a project created in browser storage survives a
// reload, and closing it returns to the list.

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

test('create a project, reload into it, close it and open it again from the list', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await page.getByTestId('no-projects').waitFor()

  await page.getByTestId('new-project').click()
  await page.getByTestId('new-project-name').fill('Moonlit Tale')
  await page.getByTestId('create-project').click()
  await expect.poll(() => page.getByTestId('project-name').textContent()).toBe('Moonlit Tale')
  await expect.poll(() => page.getByTestId('asset-files').textContent()).toContain('assets/chapters/first_chapter.zvcp')

  const stored = await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory()
    const folder = await (await root.getDirectoryHandle('projects')).getDirectoryHandle('Moonlit Tale')
    const text = async (name: string) => (await (await folder.getFileHandle(name)).getFile()).text()
    return { project: await text('project.json'), metas: await text('file-metas.json') }
  })
  expect(JSON.parse(stored.project)).toMatchObject({ name: 'Moonlit Tale', 'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }] })
  expect(Object.values(JSON.parse(stored.metas).assets)).toEqual([
    { path: 'assets/chapters/first_chapter.zvcp', type: 'chapter', copyToBuild: true, props: {} },
  ])

  await page.reload()
  await expect.poll(() => page.getByTestId('project-name').textContent()).toBe('Moonlit Tale')
  await screenshot(page, 'first-screen-restored-project')

  await page.getByTestId('close-project').click()
  await page.getByTestId('project-list').waitFor()
  await expect.poll(() => page.getByTestId('project-entry').allTextContents()).toEqual([expect.stringContaining('Moonlit Tale')])

  await page.reload()
  await page.getByTestId('project-list').waitFor()
  await page.getByTestId('project-entry').getByRole('button').click()
  await expect.poll(() => page.getByTestId('project-name').textContent()).toBe('Moonlit Tale')
  expect(errors).toEqual([])
  await context.close()
})
