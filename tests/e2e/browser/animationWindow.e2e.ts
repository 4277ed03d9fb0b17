// The animation window in the built editor in Chromium: a two-keyframe clip made in the window,
// previewed on the scene canvas by scrubbing, set as the default clip, and seen moving in the game.

import { expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { openEditorWithBlankProject, readStored, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

async function addObject(page: Page, row: Locator, label: string) {
  await row.click({ button: 'right' })
  await page.locator('.zv-menu-item', { hasText: 'Add Object' }).first().hover()
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${label}\\s*$`) }).first().click()
}

const win = (page: Page) => page.locator('[data-test=animation-window]')
const left = (el: Locator) => el.evaluate((e) => e.getBoundingClientRect().left)

test('a two-keyframe clip made in the animation window and set as default moves its element in the game', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await openEditorWithBlankProject(page, editor.url, 'Moving Tale')
  await withProjectStores(page, `async (project) => {
    await project.createSceneFile(['assets', 'scenes', 'Title.zvsc'])
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'Title.zvsc'])
  }`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()

  // An animator with a container inside: the animator's own tracks move its children.
  await addObject(page, page.locator('[data-test=tree-row-root]'), 'Animator')
  const animatorRow = page.locator('[data-test=tree-row]', { hasText: 'animator' })
  await addObject(page, animatorRow, 'Container')
  await animatorRow.click()

  // The window's first state names what to do; "Edit Animation" opens it on this animator.
  await page.locator('[data-test=scene-inspector] [data-test=edit-animation]').click()
  await win(page).locator('[data-test=animation-empty-clip]').waitFor()
  await screenshot(page, 'animation-window-empty')
  await win(page).locator('[data-test=clip-trigger]').click()
  await win(page).locator('[data-test=clip-add]').click()
  const dialog = page.locator('[role=dialog]').last()
  expect(await dialog.textContent()).toContain('New Animation')
  await dialog.locator('input').fill('Slide')
  await dialog.locator('button', { hasText: 'Create' }).click()
  await expect.poll(() => win(page).locator('[data-test=clip-trigger]').textContent()).toContain('Slide')

  // Three seconds, looping, so that the game can be caught in the middle of it.
  const duration = win(page).locator('[data-test=clip-duration] input')
  await duration.fill('3000')
  await duration.press('Tab')
  await win(page).locator('[data-test=clip-loop]').click()

  // A track for X: two keyframes at 0 and 3000 ms; the last one is set to 200 in the inspector.
  // The longer clip no longer fits the timeline; zooming out shows all of it.
  for (let i = 0; i < 4; i++) await win(page).locator('[data-test=zoom-out]').click()
  await win(page).locator('[data-test=track-add-property]').selectOption('x')
  const keys = win(page).locator('[data-test=lane-x] [data-test=keyframe]')
  await expect.poll(() => keys.count()).toBe(2)
  await keys.nth(1).click()
  const value = win(page).locator('[data-test=key-value] input')
  await value.fill('200')
  await value.press('Tab')
  await expect.poll(() => win(page).locator('[data-test=key-inspector]').textContent()).toContain('Keyframe')

  // Scrubbing shows the clip on the canvas; Stop gives the canvas back its own look.
  const box = page.locator('[data-test=scene-stage] [data-node-id^="con-"]')
  const rest = await left(box)
  const ruler = win(page).locator('[data-test=timeline-ruler]')
  const rb = (await ruler.boundingBox())!
  await page.mouse.click(rb.x + rb.width - 4, rb.y + rb.height / 2)
  await expect.poll(async () => (await left(box)) - rest).toBeGreaterThan(20)
  await screenshot(page, 'animation-window-dark')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'light')`)
  await win(page).locator('[data-test=tab-curve]').click()
  await page.locator('[data-test=track-row-x]').click()
  await expect.poll(() => win(page).locator('[data-test=bezier-handle]').count()).toBe(2)
  await screenshot(page, 'animation-window-graph-light')
  await page.setViewportSize({ width: 900, height: 700 })
  await screenshot(page, 'animation-window-narrow-light')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'dark')`)
  await win(page).locator('[data-test=tab-dope]').click()
  await screenshot(page, 'animation-window-narrow-dark')
  await page.setViewportSize({ width: 1440, height: 900 })
  await win(page).locator('[data-test=clip-stop]').click()
  await expect.poll(async () => Math.abs((await left(box)) - rest)).toBeLessThan(0.5)

  // A double-click on the event lane adds a marker; Delete removes it; Ctrl+Z in the window undoes
  // that through the scene's history.
  const markers = win(page).locator('[data-test=event-marker]')
  const lane = (await win(page).locator('[data-test=event-lane]').boundingBox())!
  await page.mouse.dblclick(lane.x + lane.width / 2, lane.y + lane.height / 2)
  await expect.poll(() => markers.count()).toBe(1)
  expect(await win(page).locator('[data-test=key-inspector]').textContent()).toContain('Event marker')
  await page.waitForTimeout(600)
  await page.keyboard.press('Delete')
  await expect.poll(() => markers.count()).toBe(0)
  await page.waitForTimeout(600)
  await page.keyboard.press('Control+z')
  await expect.poll(() => markers.count()).toBe(1)
  await markers.first().click()
  await page.keyboard.press('Delete')
  await expect.poll(() => markers.count()).toBe(0)

  // Ctrl+C copies the selected keyframe and Ctrl+V pastes it at the playhead.
  await keys.nth(0).click()
  await page.keyboard.press('Control+c')
  await page.mouse.click(rb.x + rb.width / 2, rb.y + rb.height / 2)
  await page.keyboard.press('Control+v')
  await expect.poll(() => keys.count()).toBe(3)
  await page.keyboard.press('Delete')
  await expect.poll(() => keys.count()).toBe(2)

  // Set as Default, then save: the stored animator autoplays the clip.
  await win(page).locator('[data-test=clip-actions]').click()
  await page.locator('.zv-menu-item', { hasText: 'Set as Default' }).click()
  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  const saved = JSON.parse((await readStored(page, 'Moving Tale', 'assets/scenes/Title.zvsc'))!)
  const animator = saved.root.children[0]
  const set = animator.props.animatedProperties
  expect(set.defaultClipId).toBe(set.clips[0].id)
  expect(set.clips[0]).toMatchObject({ name: 'Slide', durationMs: 3000, iterationCount: 'infinite' })
  expect(set.clips[0].properties[0].keyframes.map((k: { time: number; value: number }) => [k.time, k.value])).toEqual([
    [0, 0],
    [1, 200],
  ])
  const containerId = animator.children[0].id as string

  // Play: the container slides right, again and again.
  await withProjectStores(page, `async (project) => project.writeProjectSetting('build.startScene', 'Title')`)
  const popupOpened = page.waitForEvent('popup')
  await page.getByTestId('play-button').click()
  const game = await popupOpened
  await expect.poll(() => game.url(), { timeout: 30_000 }).toContain('game-preview/index.html')
  const moving = game.locator('.scene-' + containerId)
  await moving.waitFor({ timeout: 20_000 })
  const first = { left: await left(moving) }
  // Looping, it keeps moving: a later read finds it elsewhere, and the layer's transform is a
  // translation along X between the clip's two values.
  await expect.poll(async () => Math.abs((await left(moving)) - first.left), { timeout: 8000 }).toBeGreaterThan(5)
  const dx = await moving.evaluate((e) => new DOMMatrix(getComputedStyle(e.parentElement!).transform).m41)
  expect(dx).toBeGreaterThanOrEqual(0)
  expect(dx).toBeLessThanOrEqual(200)
  await screenshot(game, 'animation-window-played')
  expect(errors).toEqual([])
  await context.close()
})
