// The built editor in Chromium makes projects from the Basic Narrative and Basic Template archives
// it serves: every file of the template lands in the new project folder unchanged, project.json gets
// the author's name and a fresh id, Play in the editor runs the new project's game, and the hub shows
// the Basic Template project with its icon.

import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { createHash } from 'node:crypto'
import fs from 'node:fs'
import path from 'node:path'
import { editorDist, launchChromium, newPage, repoRoot, screenshot } from '../support/browser'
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

function templateFiles(dir: string, prefix = ''): Record<string, string> {
  const out: Record<string, string> = {}
  for (const d of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = prefix ? `${prefix}/${d.name}` : d.name
    if (d.isDirectory()) Object.assign(out, templateFiles(path.join(dir, d.name), rel))
    else out[rel] = createHash('sha256').update(fs.readFileSync(path.join(dir, d.name))).digest('hex')
  }
  return out
}

/** Every file of a project in the browser's private storage, with the SHA-256 of its bytes. */
function storedFiles(page: Page, folder: string): Promise<Record<string, string>> {
  return page.evaluate(async (name) => {
    const out: Record<string, string> = {}
    const hex = (buf: ArrayBuffer) => [...new Uint8Array(buf)].map((b) => b.toString(16).padStart(2, '0')).join('')
    async function walk(dir: FileSystemDirectoryHandle, prefix: string) {
      for await (const [entryName, handle] of (dir as unknown as { entries(): AsyncIterable<[string, FileSystemHandle]> }).entries()) {
        const rel = prefix ? `${prefix}/${entryName}` : entryName
        if (handle.kind === 'directory') await walk(handle as FileSystemDirectoryHandle, rel)
        else out[rel] = hex(await crypto.subtle.digest('SHA-256', await (await (handle as FileSystemFileHandle).getFile()).arrayBuffer()))
      }
    }
    const root = await navigator.storage.getDirectory()
    await walk(await (await root.getDirectoryHandle('projects')).getDirectoryHandle(name), '')
    return out
  }, folder)
}

function storedProjectJson(page: Page, folder: string): Promise<Record<string, unknown>> {
  return page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory()
    const dir = await (await root.getDirectoryHandle('projects')).getDirectoryHandle(name)
    return JSON.parse(await (await (await dir.getFileHandle('project.json')).getFile()).text())
  }, folder)
}

async function createFromTemplate(page: Page, template: string, name: string) {
  await page.getByRole('tab', { name: 'Templates' }).click()
  await page.locator(`[data-template="${template}"]`).click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent(), { timeout: 15_000 }).toBe(name)
}

async function closeProject(page: Page) {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Close Project' }).click()
  await page.getByRole('tab', { name: /My Projects/ }).waitFor()
}

test('projects made from Basic Narrative and Basic Template hold every template file, and the hub shows the icon', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)

  const made = [
    { template: 'basic_narrative', name: 'Night Tour', startScene: 'main', playing: '.scene-story_text' },
    { template: 'basic_template', name: 'Studio Story', startScene: 'Main Menu', playing: '.scene-quit_button' },
  ]
  for (const { template, name, startScene, playing } of made) {
    await createFromTemplate(page, template, name)
    const expected = templateFiles(path.join(repoRoot, 'project-templates', template))
    const stored = await storedFiles(page, name)
    const { 'project.json': _written, ...storedRest } = stored
    const { 'project.json': _template, ...expectedRest } = expected
    expect(storedRest).toEqual(expectedRest)

    const settings = await storedProjectJson(page, name)
    expect(settings.name).toBe(name)
    expect(settings.id).toMatch(/^[0-9a-f]{8}$/)
    expect(settings['build.startScene']).toBe(startScene)

    // The project plays in the editor's preview straight away.
    const popupOpened = page.waitForEvent('popup')
    await page.locator('[data-testid="play-button"]').click()
    const popup = await popupOpened
    await popup.locator(playing).waitFor({ state: 'attached', timeout: 30_000 })
    await expect.poll(() => popup.title()).toBe(name)
    await screenshot(popup, `hub-template-played-${template}`)
    await popup.close()
    await closeProject(page)
  }

  const card = page.locator('[data-project="Studio Story"]')
  await expect.poll(() => card.locator('img').count()).toBe(1)
  await expect.poll(() => card.locator('img').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(256)
  await expect.poll(() => page.locator('[data-project="Night Tour"] img').count()).toBe(0)
  await screenshot(page, 'hub-projects-from-templates')
  expect(errors).toEqual([])
  await context.close()
})
