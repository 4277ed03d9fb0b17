// Hostile and broken input in the built editor in Chromium, on the browser's private storage: a zip
// bomb imported through the hub is refused with the author's text and leaves no project behind, and
// a project whose asset index is broken is opened without the index being rewritten until the author
// chooses to rebuild it.

import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { editorDist, launchChromium, newPage } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { deflatedZeros, projectArchiveWith } from '../../../editor/src/project/backends/testing/zipBombs'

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

async function storedProjects(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const root = await navigator.storage.getDirectory()
    const names: string[] = []
    try {
      const projects = await root.getDirectoryHandle('projects')
      for await (const key of (projects as unknown as { keys(): AsyncIterable<string> }).keys()) names.push(key)
    } catch {
      // no projects folder yet
    }
    return names.sort()
  })
}

/** A root file of a stored project, as text (null when missing); or writes it when `text` is given. */
async function rootFile(page: Page, project: string, file: string, text?: string): Promise<string | null> {
  return page.evaluate(
    async ([project, file, text]) => {
      const root = await navigator.storage.getDirectory()
      const dir = await (await root.getDirectoryHandle('projects')).getDirectoryHandle(project!)
      if (text !== undefined && text !== null) {
        const writable = await (await dir.getFileHandle(file!, { create: true })).createWritable()
        await writable.write(text)
        await writable.close()
        return text
      }
      try {
        return await (await (await dir.getFileHandle(file!)).getFile()).text()
      } catch {
        return null
      }
    },
    [project, file, text ?? null] as const,
  )
}

test('a zip bomb imported in the hub is refused with its limit named, and no half project is listed after a reload', async () => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await page.getByRole('tab', { name: /Templates/ }).waitFor()
  // About 260 KB that inflate to 256 MiB of zeros in one picture.
  const bomb = projectArchiveWith([{ name: 'assets/images/zeros.png', data: await deflatedZeros(256 * 1024 * 1024), declaredSize: 1000 }])
  await page.setInputFiles('[data-import-input]', { name: 'Bomb.zarvok', mimeType: 'application/zip', buffer: Buffer.from(bomb) })
  const refused = page.getByRole('dialog', { name: 'Import Failed' })
  await refused.waitFor()
  expect(await refused.textContent()).toContain('unpacks to more than 200 times its packed size')
  await refused.getByRole('button', { name: 'OK' }).click()
  expect(await storedProjects(page)).toEqual([])

  await page.reload()
  await page.getByRole('tab', { name: /My Projects/ }).click()
  await page.getByText('No projects yet').waitFor()
  expect(await storedProjects(page)).toEqual([])
  expect(errors.filter((e) => !/Refused \.zarvok file/.test(e))).toEqual([])
  await context.close()
}, 120_000)

test('a broken asset index is shown, kept through "Leave as is", and rebuilt only on "Rebuild" after a backup', async () => {
  const { context, page } = await newPage(browser)
  await page.goto(server.url)
  await page.locator('[data-template="blank"]').click()
  const create = page.getByRole('dialog', { name: 'New Project' })
  await create.getByText('Browser Storage', { exact: true }).click()
  await create.getByLabel('Project Name *').fill('Broken Index')
  await create.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Broken Index')

  const broken = '[]'
  await rootFile(page, 'Broken Index', 'file-metas.json', broken)
  await page.reload()
  const prompt = page.getByRole('dialog', { name: 'file-metas.json cannot be used' })
  await prompt.waitFor()
  expect(await prompt.textContent()).toContain('the file is an empty list, not an asset index')
  await prompt.getByRole('button', { name: 'Leave as is' }).click()
  expect(await rootFile(page, 'Broken Index', 'file-metas.json')).toBe(broken)
  expect(await rootFile(page, 'Broken Index', 'file-metas.json.bak')).toBeNull()

  await page.reload()
  await prompt.waitFor()
  await prompt.getByRole('button', { name: 'Rebuild' }).click()
  await expect.poll(() => rootFile(page, 'Broken Index', 'file-metas.json.bak')).toBe(broken)
  await expect.poll(async () => JSON.parse((await rootFile(page, 'Broken Index', 'file-metas.json')) ?? '{}').version).toBe(1)
  await context.close()
}, 120_000)
