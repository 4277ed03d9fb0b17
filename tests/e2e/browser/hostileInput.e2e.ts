// Hostile and broken input in the built editor in Chromium, on the browser's private storage: a zip
// bomb imported through the hub is refused with the author's text and leaves no project behind, and
// a project whose asset index is broken is opened without the index being rewritten until the author
// chooses to rebuild it.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, useServedEditor, storedProjects, readStored, writeStored } from '../support/editorProject'
import { newPage } from '../support/browser'
import { deflatedZeros, projectArchiveWith } from '../../../editor/src/project/backends/testing/zipBombs'

const editor = useServedEditor()

test('a zip bomb imported in the hub is refused with its limit named, and no half project is listed after a reload', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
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
  const { context, page } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Broken Index')

  const broken = '[]'
  await writeStored(page, 'Broken Index', 'file-metas.json', broken)
  await page.reload()
  const prompt = page.getByRole('dialog', { name: 'file-metas.json cannot be used' })
  await prompt.waitFor()
  expect(await prompt.textContent()).toContain('the file is an empty list, not an asset index')
  await prompt.getByRole('button', { name: 'Leave as is' }).click()
  expect(await readStored(page, 'Broken Index', 'file-metas.json')).toBe(broken)
  expect(await readStored(page, 'Broken Index', 'file-metas.json.bak')).toBeNull()

  await page.reload()
  await prompt.waitFor()
  await prompt.getByRole('button', { name: 'Rebuild' }).click()
  await expect.poll(() => readStored(page, 'Broken Index', 'file-metas.json.bak')).toBe(broken)
  await expect.poll(async () => JSON.parse((await readStored(page, 'Broken Index', 'file-metas.json')) ?? '{}').version).toBe(1)
  await context.close()
}, 120_000)
