// Packs, story imports and Git initialisation in the built editor in Chromium, driven as an author
// would: a folder exported as a pack through its credits dialog and imported twice; a Twee file
// uploaded into the file browser and the imported chapter played in a built game; a project created
// with "Initialize Git".

import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { afterAll, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { newPage } from '../support/browser'
import { createBlankProject, useServedEditor, withProjectStores } from '../support/editorProject'
import { buildGame } from '../support/builtGame'
import { mountedScenes, openGame } from '../support/gamePage'
import { testScenes } from '../fixtures/testScenes'

const editor = useServedEditor()
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-packs-e2e-'))

afterAll(() => {
  fs.rmSync(scratch, { recursive: true, force: true })
})

const menuItem = (page: Page, label: string) => page.getByRole('menuitem', { name: label, exact: true })

async function closeProject(page: Page) {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await menuItem(page, 'Close Project').click()
  await page.getByRole('tab', { name: /Templates/ }).click()
}
const entry = (page: Page, p: string) => page.locator(`[data-entry-id="${p}"]`)

/** A project file read through the editor's own backend. */
const readProjectFile = (page: Page, p: string) =>
  withProjectStores<string | null>(page, '(project, p) => project.activeBackend.readFileRaw(p.split("/"))', p)
const listFolder = (page: Page, p: string) =>
  withProjectStores<string[]>(page, '(project, p) => project.activeBackend.readDir(p.split("/")).then((l) => l.map((e) => e.name).sort())', p)

async function dialogText(page: Page): Promise<{ title: string; message: string }> {
  const dialog = page.locator('.zv-modal').last()
  await dialog.waitFor()
  return { title: (await dialog.getByRole('heading').textContent()) ?? '', message: (await dialog.locator('.dialog-message').textContent()) ?? '' }
}

async function importPack(page: Page, file: string) {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await menuItem(page, 'Import').hover()
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), menuItem(page, 'Zarvok Pack').click()])
  await chooser.setFiles(file)
}

test('a folder exported as a pack with its credits imports into another project as "UI Kit", then "UI Kit (2)"', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Pack Test')
  await withProjectStores(page, `async (project) => {
    await project.activeBackend.writeFile(['assets', 'UI Kit', 'img', 'button.png'], new Uint8Array([137, 80, 78, 71]))
    await project.refreshFileListing()
  }`)
  await entry(page, 'assets/UI Kit').waitFor()
  await entry(page, 'assets/UI Kit').click({ button: 'right' })
  await menuItem(page, 'Export as Pack').click()
  const form = page.locator('[data-pack-export]')
  await form.waitFor()
  expect(await form.locator('[data-pack-field="name"]').inputValue()).toBe('UI Kit')
  expect(await form.locator('[data-pack-field="packVersion"]').inputValue()).toBe('1.0.0')
  await form.locator('[data-pack-field="author"]').fill('Ana')
  await form.locator('[data-pack-field="tags"]').fill(' ui, , buttons ')
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('[data-pack-export-confirm]').click()])
  expect(download.suggestedFilename()).toBe('UI Kit.zv-pack')
  const packFile = path.join(scratch, 'UI Kit.zv-pack')
  await download.saveAs(packFile)
  const zip = await JSZip.loadAsync(fs.readFileSync(packFile))
  expect(Object.keys(zip.files).filter((n) => !n.endsWith('/')).sort()).toEqual(['UI Kit/credits.zvcd', 'UI Kit/img/button.png'])
  const credits = JSON.parse((await readProjectFile(page, 'assets/UI Kit/credits.zvcd'))!)
  expect(credits).toMatchObject({ version: 1, name: 'UI Kit', author: 'Ana', tags: ['ui', 'buttons'], packVersion: '1.0.0' })

  // exporting again shows what the first export saved
  await entry(page, 'assets/UI Kit').click({ button: 'right' })
  await menuItem(page, 'Export as Pack').click()
  expect(await form.locator('[data-pack-field="author"]').inputValue()).toBe('Ana')
  expect(await form.locator('[data-pack-field="tags"]').inputValue()).toBe('ui, buttons')
  await page.getByRole('button', { name: 'Cancel' }).click()
  await form.waitFor({ state: 'detached' })

  // into another project: the first import is "UI Kit", the second "UI Kit (2)"
  await closeProject(page)
  await createBlankProject(page, 'Pack Target')
  for (const folder of ['UI Kit', 'UI Kit (2)']) {
    await importPack(page, packFile)
    expect(await dialogText(page)).toEqual({ title: 'Pack Imported', message: `"UI Kit" by Ana was imported into assets/${folder}.` })
    await page.locator('.zv-modal').getByRole('button', { name: 'OK' }).click()
    expect(await listFolder(page, `assets/${folder}`)).toEqual(['credits.zvcd', 'img'])
  }

  // a zip without credits, with files at its top, lands in a folder named after it, with the warning
  const loose = new JSZip()
  loose.file('a.txt', 'a')
  const looseFile = path.join(scratch, 'Loose.zip')
  fs.writeFileSync(looseFile, await loose.generateAsync({ type: 'uint8array' }))
  await importPack(page, looseFile)
  expect(await dialogText(page)).toEqual({
    title: 'Imported',
    message: 'Imported into "assets/Loose" - no credits.zvcd was found, so this may not be a Zarvok pack.',
  })
  expect(errors).toEqual([])
  await context.close()
})

const TWEE = [':: StoryTitle', 'Tale', '', ':: Start', 'You stand at the top of the stairs.', '[[Go down->Cellar]]', '', ':: Cellar', 'It is cold down here.'].join('\n')

test('an uploaded .twee becomes a chapter whose links play in the game', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Twee Test')
  const twee = path.join(scratch, 'tale.twee')
  fs.writeFileSync(twee, TWEE)
  await page.locator('[data-upload-input]').setInputFiles(twee)
  expect(await dialogText(page)).toEqual({ title: 'Story Imported', message: '"Tale" was imported into assets/chapters/tale.zvcp.' })
  await page.locator('.zv-modal').getByRole('button', { name: 'OK' }).click()
  // stored as a chapter, not as the uploaded file
  expect(await readProjectFile(page, 'assets/tale.twee')).toBeNull()
  const chapterText = (await readProjectFile(page, 'assets/chapters/tale.zvcp'))!
  const chapter = JSON.parse(chapterText)
  expect(chapter.nodes.map((n: { id: string }) => n.id)).toEqual(['start', 'cellar'])
  expect(chapter.nodes[0].connections).toEqual(['cellar'])
  const metas = JSON.parse((await readProjectFile(page, 'file-metas.json'))!)
  expect(Object.values(metas.assets as Record<string, { path: string }>).map((m) => m.path)).toContain('assets/chapters/tale.zvcp')
  expect(errors).toEqual([])
  await context.close()

  const game = await buildGame({ narrative: true, scenes: testScenes('story'), startScene: 'story', files: { 'assets/chapters/tale.zvcp': chapterText } })
  try {
    const played = await openGame(editor.browser, game)
    await expect.poll(() => mountedScenes(played.page), { timeout: 10_000 }).toEqual(['story-container'])
    const link = played.page.locator('.scene-story_text .style-link', { hasText: 'Go down' })
    await link.waitFor({ timeout: 20_000 })
    await link.click()
    await expect.poll(() => played.page.locator('.scene-story_text').textContent(), { timeout: 20_000 }).toContain('It is cold down here.')
    expect(played.errors).toEqual([])
    await played.close()
  } finally {
    await game.close()
  }
})

test('a project created with "Initialize Git" is a repository on main; one created without is not', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  for (const [name, initGit] of [
    ['Git Test', true],
    ['Plain Test', false],
  ] as const) {
    if (name === 'Plain Test') await closeProject(page)
    await page.locator('[data-template="blank"]').click()
    const dialog = page.getByRole('dialog', { name: 'New Project' })
    await dialog.getByText('Browser Storage', { exact: true }).click()
    await dialog.getByLabel('Project Name *').fill(name)
    if (initGit) await dialog.locator('[data-init-git]').check()
    await dialog.getByRole('button', { name: 'Create Project' }).click()
    await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe(name)
    if (initGit) {
      await expect.poll(() => readProjectFile(page, '.git/HEAD'), { timeout: 20_000 }).toBe('ref: refs/heads/main\n')
      expect(await readProjectFile(page, '.gitignore')).toContain('# Build output\nbuild/\ndist/\n')
    } else {
      expect(await readProjectFile(page, '.git/HEAD')).toBeNull()
    }
  }
  expect(errors).toEqual([])
  await context.close()
})
