// The 3D scene editor in Chromium: the fixture's .zv3d opens in its window (3D module on), the
// viewport draws the scene, the box is moved and saved, and the file holds exactly that change.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, readStoredJson, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'
import { scene3dSpineProjectFiles } from '../fixtures/scene3dSpineProject'

const editor = useServedEditor()

const KEEP_WEBGL_DRAWINGS = `(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options, ...rest) {
    if (/webgl/.test(kind)) options = { ...(options || {}), preserveDrawingBuffer: true };
    return getContext.call(this, kind, options, ...rest);
  };
})();`

function viewportColours(page: Page): Promise<number> {
  return page.evaluate(() => {
    const canvas = document.querySelector('[data-test=scene3d-viewport-canvas]') as HTMLCanvasElement | null
    const gl = (canvas?.getContext('webgl2') ?? null) as WebGL2RenderingContext | null
    if (!gl) return 0
    const px = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4)
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, px)
    const colours = new Set<number>()
    const words = new Uint32Array(px.buffer)
    for (let i = 0; i < words.length && colours.size < 1000; i++) colours.add(words[i])
    return colours.size
  })
}

test('open the fixture 3D scene, move the box, save: the file changed by exactly that', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await page.addInitScript(KEEP_WEBGL_DRAWINGS)
  await openEditorWithBlankProject(page, editor.url, 'Stage Work')
  const stage = String(scene3dSpineProjectFiles().get('assets/3d/Stage.zv3d'))
  await withProjectStores(
    page,
    `async (project, text) => {
      await project.activeBackend.writeFile(['assets', '3d', 'Stage.zv3d'], text)
      await project.writeProjectSettings({ 'modules.3d': true })
      await project.readModules()
      project.isFileManagerOpen = false
      project.openFile(['assets', '3d', 'Stage.zv3d'])
    }`,
    stage,
  )
  const window3d = page.locator('[data-test=scene3d-editor]')
  await window3d.waitFor({ timeout: 15_000 })
  // The window shows before the file is read; the tree fills in once it is.
  await expect.poll(() => page.locator('[data-test=scene3d-row] .s3d-name').allTextContents(), { timeout: 15_000 }).toEqual(['Root', 'mes-box', 'lgh-sun', 'cam-main'])
  await expect.poll(() => viewportColours(page), { timeout: 15_000 }).toBeGreaterThan(2)
  // Opening is no change.
  expect(await page.locator('[data-test=scene3d-save]').getAttribute('class'), { timeout: 10_000 }).not.toContain('is-primary')

  // Select the box and move it on x and z.
  await page.locator('[data-test=scene3d-row]', { hasText: 'mes-box' }).click()
  await page.locator('[data-test=s3d-x]').fill('1.5')
  await page.locator('[data-test=s3d-x]').press('Enter')
  await page.locator('[data-test=s3d-z]').fill('-2')
  await page.locator('[data-test=s3d-z]').press('Enter')
  await page.locator('[data-test=s3d-width]').fill('3')
  await page.locator('[data-test=s3d-width]').press('Enter')
  await expect.poll(() => page.locator('[data-test=scene3d-save]').getAttribute('class')).toContain('is-primary')
  // W, E, R pick the gizmo's tool (outside text fields).
  await page.locator('[data-test=scene3d-row]', { hasText: 'mes-box' }).click()
  await page.keyboard.press('e')
  expect(await page.locator('[data-test=scene3d-mode-rotate]').getAttribute('class')).toContain('is-active')
  await page.keyboard.press('w')
  await screenshot(page, 'scene3d-editor-dark-1440')

  await page.locator('[data-test=scene3d-save]').click()
  await expect.poll(() => page.locator('[data-test=scene3d-save]').getAttribute('class'), { timeout: 10_000 }).not.toContain('is-primary')
  const saved = await readStoredJson(page, 'Stage Work', 'assets/3d/Stage.zv3d')
  const expected = JSON.parse(stage)
  expected.root.children[0].x = 1.5
  expected.root.children[0].z = -2
  expected.root.children[0].props.width = 3
  // Reading fills each node's type defaults; the saved file holds the box's edited position and the rest as it was.
  const box = saved.root.children[0]
  expect([box.id, box.x, box.y, box.z, box.rotationX, box.rotationY]).toEqual(['mes-box', 1.5, 0, -2, 20, 30])
  expect([box.props.shape, box.props.width, box.props.height, box.props.color]).toEqual(['cube', 3, 2, '#ff8c1a'])
  expect(saved.root.children.map((c: { id: string }) => c.id)).toEqual(['mes-box', 'lgh-sun', 'cam-main'])
  expect(saved.root.props).toEqual(expected.root.props)
  expect(saved.root.children[2]).toEqual(expected.root.children[2])

  // Undo takes back the last settled change, the width (changes less than 500 ms apart are one step).
  await page.waitForTimeout(600)
  await page.locator('[data-test=scene3d-row]', { hasText: 'mes-box' }).click()
  await page.locator('[data-test=scene3d-undo]').click()
  await expect.poll(() => page.locator('[data-test=s3d-width]').inputValue()).toBe('2')

  // A selected camera shows its view in a preview; locked, the preview stays while the box is selected.
  expect(await page.locator('[data-test=scene3d-camera-preview]').count()).toBe(0)
  await page.locator('[data-test=scene3d-row]', { hasText: 'cam-main' }).click()
  await expect.poll(() => page.locator('[data-test=scene3d-camera-preview]').textContent()).toContain('cam-main')
  await page.locator('[data-test=scene3d-preview-lock]').click()
  await page.locator('[data-test=scene3d-row]', { hasText: 'mes-box' }).click()
  expect(await page.locator('[data-test=scene3d-camera-preview]').textContent()).toContain('Unlock preview')

  // Narrow, and the light theme.
  await page.setViewportSize({ width: 900, height: 700 })
  await screenshot(page, 'scene3d-editor-dark-narrow')
  await page.evaluate(() => (document.documentElement.dataset.theme = 'light'))
  await screenshot(page, 'scene3d-editor-light-narrow')
  await page.setViewportSize({ width: 1440, height: 900 })
  await screenshot(page, 'scene3d-editor-light-1440')
  expect(errors).toEqual([])
  await context.close()
})

test('in the viewport a click picks the box and dragging the gizmo moves it; the file gets the new position', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await openEditorWithBlankProject(page, editor.url, 'Gizmo Work')
  await withProjectStores(
    page,
    `async (project, text) => {
      await project.activeBackend.writeFile(['assets', '3d', 'Stage.zv3d'], text)
      await project.writeProjectSettings({ 'modules.3d': true })
      await project.readModules()
      project.isFileManagerOpen = false
      project.openFile(['assets', '3d', 'Stage.zv3d'])
    }`,
    String(scene3dSpineProjectFiles().get('assets/3d/Stage.zv3d')),
  )
  const canvas = page.locator('[data-test=scene3d-viewport-canvas]')
  await canvas.waitFor({ timeout: 15_000 })
  await page.locator('[data-test=scene3d-fit]').click()
  // The orbit camera looks at the origin, where the box is: the middle of the viewport shows it.
  const box = (await canvas.boundingBox())!
  const cx = box.x + box.width / 2
  const cy = box.y + box.height / 2
  await page.mouse.click(cx, cy)
  await expect.poll(() => page.locator('[data-test=scene3d-row].is-selected .s3d-name').textContent()).toBe('mes-box')
  // The gizmo's middle handle moves the object in the view's plane.
  await page.mouse.move(cx, cy)
  await page.mouse.down()
  for (let i = 1; i <= 8; i++) await page.mouse.move(cx + i * 15, cy)
  await page.mouse.up()
  await expect.poll(async () => Number(await page.locator('[data-test=s3d-x]').inputValue())).toBeGreaterThan(0.2)
  const moved = await Promise.all(['x', 'y', 'z'].map(async (k) => Number(await page.locator(`[data-test=s3d-${k}]`).inputValue())))
  // The release ended a drag, so it selected nothing else.
  expect(await page.locator('[data-test=scene3d-row].is-selected .s3d-name').textContent()).toBe('mes-box')

  await page.keyboard.press('Control+s')
  await expect.poll(() => page.locator('[data-test=scene3d-save]').getAttribute('class'), { timeout: 10_000 }).not.toContain('is-primary')
  const saved = await readStoredJson(page, 'Gizmo Work', 'assets/3d/Stage.zv3d')
  const stored = saved.root.children[0]
  expect([stored.x, stored.y, stored.z]).toEqual(moved)
  expect([stored.rotationX, stored.rotationY, stored.scaleX]).toEqual([20, 30, 1])

  // A click on empty space selects the root.
  await page.mouse.click(box.x + 12, box.y + box.height - 12)
  await expect.poll(() => page.locator('[data-test=scene3d-row].is-selected .s3d-name').textContent()).toBe('Root')
  expect(errors).toEqual([])
  await context.close()
})

test('a .zv3d file that does not parse opens as its error, not as an empty scene that a save would write', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await openEditorWithBlankProject(page, editor.url, 'Broken Stage')
  await withProjectStores(
    page,
    `async (project) => {
      await project.activeBackend.writeFile(['assets', '3d', 'Broken.zv3d'], '{ "version": 1, "root": ')
      await project.writeProjectSettings({ 'modules.3d': true })
      await project.readModules()
      project.isFileManagerOpen = false
      project.openFile(['assets', '3d', 'Broken.zv3d'])
    }`,
  )
  await expect.poll(() => page.locator('[data-test=scene3d-failed]').textContent(), { timeout: 15_000 }).toContain('cannot be read')
  expect(await page.locator('[data-test=scene3d-save]').count()).toBe(0)
  expect(errors).toEqual([])
  await context.close()
})
