// The Build window of the editor in Chromium: a project in the browser's private storage is built
// from the project menu, with the built-in splash archive fetched from the editor's own origin,
// and the archive is offered for download.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import JSZip from 'jszip'
import fs from 'node:fs'
import { createBlankProject, useServedEditor, readStoredJson, writeStored } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

async function openBuildWindow(page: Page) {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Build', exact: true }).click()
}

/** Adds a start scene to the open project's folder in private storage, as another program would. */
async function addStartScene(page: Page, folder: string) {
  await writeStored(
    page,
    folder,
    ['assets', 'scenes', 'Main Menu.zvsc'],
    JSON.stringify({
      version: 1, name: 'Main Menu', description: '', refImage: { path: '' },
      root: { name: 'Main Menu', id: '__root__', type: 'container', visible: true, userSelect: true, x: 0, y: 0, w: 1280, h: 720, rotation: 0, opacity: 1, zIndex: 0, props: { bgColor: '#000' }, children: [] },
    }),
  )
  const metas = await readStoredJson(page, folder, 'file-metas.json')
  metas.assets['e2e-scene'] = { path: 'assets/scenes/Main Menu.zvsc', type: 'scene', copyToBuild: true, props: {} }
  await writeStored(page, folder, 'file-metas.json', JSON.stringify(metas, null, 2))
  const settings = await readStoredJson(page, folder, 'project.json')
  settings['build.startScene'] = 'Main Menu'
  settings['build.splashScreens'] = [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }]
  await writeStored(page, folder, 'project.json', JSON.stringify(settings, null, 2))
}

test('the Build window builds the open project and offers "<name>_build.zip"', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Panel Game')

  await openBuildWindow(page)
  const panel = page.getByRole('dialog', { name: 'Build' })
  await panel.getByText('No log entries yet.').waitFor()
  expect(await panel.locator('[data-test=target]').inputValue()).toBe('html-basic')

  // Without a start scene the build fails and says why.
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=error]').waitFor()
  expect(await panel.locator('[data-test=error]').textContent()).toContain('No start scene configured')

  // The project store caches project.json, so the page reloads (reopening the project) after the
  // scene was added behind its back.
  await addStartScene(page, 'Panel Game')
  await page.reload()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe('Panel Game')
  if (!(await panel.isVisible())) await openBuildWindow(page)
  await panel.locator('[data-test=mode-dev]').click()
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=done]').waitFor({ timeout: 30_000 })
  expect(await panel.locator('[data-test=percent]').textContent()).toBe('100%')
  const log = (await panel.locator('[data-test=log]').textContent()) ?? ''
  expect(log).toContain('Injected built-in splash "zarvok" (build-only)')
  expect(log).toContain('main_menu.zvsc → assets/scenes/main_menu.js')
  await screenshot(page, 'build-panel-done')

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    panel.getByRole('button', { name: 'Download ZIP' }).click(),
  ])
  expect(download.suggestedFilename()).toBe('Panel Game_build.zip')
  const zip = await JSZip.loadAsync(fs.readFileSync((await download.path())!))
  expect(zip.file('index.html')).not.toBeNull()
  expect(zip.file('assets/scenes/main_menu.js')).not.toBeNull()
  expect(zip.file('assets/scenes/zarvok_splash.js')).not.toBeNull()

  // The chosen mode was written back to project.json when the build started.
  const settings = await readStoredJson(page, 'Panel Game', 'project.json')
  expect(settings).toMatchObject({ 'build.buildType': 'dev', 'build.minify': true })
  expect(errors).toEqual([])
  await context.close()
})

test('a project with an error is not built until "Build anyway"; the log lists the problems first', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Checked Game')
  const chapterPath = ['assets', 'chapters', 'first_chapter.zvcp']
  const chapter = await readStoredJson<{ nodes: Array<Record<string, unknown>> }>(page, 'Checked Game', chapterPath)
  chapter.nodes[0].content = `${String(chapter.nodes[0].content ?? '')} <link nowhere>On</link>`
  await writeStored(page, 'Checked Game', chapterPath, JSON.stringify(chapter, null, 2))

  await openBuildWindow(page)
  const panel = page.getByRole('dialog', { name: 'Build' })
  await panel.getByRole('button', { name: 'Build Project' }).click()
  await panel.locator('[data-test=refused]').waitFor()
  const log = (await panel.locator('[data-test=log]').textContent()) ?? ''
  expect(log).toContain('error ZV2001 Link to the node "nowhere"')
  expect(log).toContain('warning ZV2006')
  await screenshot(page, 'build-panel-refused')

  // built anyway, the build runs (and stops where the blank project does: it has no start scene)
  await panel.getByRole('button', { name: 'Build anyway' }).click()
  await panel.locator('[data-test=error]').waitFor()
  expect(await panel.locator('[data-test=error]').textContent()).toContain('No start scene configured')
  expect(await panel.locator('[data-test=refused]').count()).toBe(0)
  expect(errors).toEqual([])
  await context.close()
})
