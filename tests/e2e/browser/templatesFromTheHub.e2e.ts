// The built editor in Chromium makes projects from the Basic Narrative and Basic Template archives
// it serves: every file of the template lands in the new project folder unchanged, project.json gets
// the author's name and a fresh id, Play in the editor runs the new project's game, and the hub shows
// the Basic Template project with its icon.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createHash } from 'node:crypto'
import fs from 'node:fs'
import path from 'node:path'
import { closeProjectFromMenu, useServedEditor, createProjectFromTemplate, readStoredJson } from '../support/editorProject'
import { newPage, repoRoot, screenshot } from '../support/browser'

const editor = useServedEditor()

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

test('projects made from Basic Narrative and Basic Template hold every template file, and the hub shows the icon', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)

  const made = [
    { template: 'basic_narrative', name: 'Night Tour', startScene: 'main', playing: '.scene-story_text' },
    { template: 'basic_template', name: 'Studio Story', startScene: 'Main Menu', playing: '.scene-quit_button' },
  ]
  for (const { template, name, startScene, playing } of made) {
    await createProjectFromTemplate(page, template, name, 15_000)
    const expected = templateFiles(path.join(repoRoot, 'project-templates', template))
    const stored = await storedFiles(page, name)
    const { 'project.json': _written, ...storedRest } = stored
    const { 'project.json': _template, ...expectedRest } = expected
    expect(storedRest).toEqual(expectedRest)

    const settings = await readStoredJson(page, name, 'project.json')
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
    await closeProjectFromMenu(page)
  }

  const card = page.locator('[data-project="Studio Story"]')
  await expect.poll(() => card.locator('img').count()).toBe(1)
  await expect.poll(() => card.locator('img').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(256)
  await expect.poll(() => page.locator('[data-project="Night Tour"] img').count()).toBe(0)
  await screenshot(page, 'hub-projects-from-templates')
  expect(errors).toEqual([])
  await context.close()
})
