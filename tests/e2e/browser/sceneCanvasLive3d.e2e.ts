// The scene editor's canvas in Chromium shows 3D scenes and Spine characters live: the scene3d node's
// canvas is drawn by the game's 3D player, and the inspector offers the skeleton's animation names.
// The project is a Blank Project given the files of the 3D and Spine game fixture.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openEditorWithBlankProject, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'
import { scene3dSpineProjectFiles } from '../fixtures/scene3dSpineProject'

const editor = useServedEditor()

// WebGL drawings are cleared after each frame unless kept; keep them so the test can read them.
const KEEP_WEBGL_DRAWINGS = `(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options, ...rest) {
    if (/webgl/.test(kind)) options = { ...(options || {}), preserveDrawingBuffer: true };
    return getContext.call(this, kind, options, ...rest);
  };
})();`

/** Copies the fixture's assets and the stage scene into the open project, with both modules on. */
async function addFixture(page: Page) {
  const files = scene3dSpineProjectFiles()
  const wanted = ['assets/3d/Stage.zv3d', 'assets/spine/Spinner.json', 'assets/spine/Spinner.atlas', 'assets/spine/Spinner Sheet.png', 'assets/scenes/stage.zvsc']
  const entries = wanted.map((path) => {
    const data = files.get(path)!
    return [path, typeof data === 'string' ? { text: data } : { bytes: Array.from(data as Uint8Array) }] as const
  })
  await withProjectStores(
    page,
    `async (project, entries) => {
      for (const [path, data] of entries) {
        await project.activeBackend.writeFile(path.split('/'), data.text ?? new Uint8Array(data.bytes))
      }
      await project.writeProjectSettings({ 'modules.3d': true, 'modules.spine': true })
      await project.readModules()
    }`,
    entries,
  )
}

/** Distinct colours in a WebGL canvas's drawing (at most 1000 counted). */
function canvasColours(page: Page, selector: string): Promise<number> {
  return page.evaluate((sel) => {
    const canvas = document.querySelector(sel) as HTMLCanvasElement | null
    const gl = (canvas?.getContext('webgl2') ?? null) as WebGL2RenderingContext | null
    if (!gl) return 0
    const w = gl.drawingBufferWidth
    const h = gl.drawingBufferHeight
    const px = new Uint8Array(w * h * 4)
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px)
    const colours = new Set<number>()
    const words = new Uint32Array(px.buffer)
    for (let i = 0; i < words.length && colours.size < 1000; i++) colours.add(words[i])
    return colours.size
  }, selector)
}

test('the canvas draws a scene3d node with the 3D player, plays the Spine character, and the inspector lists its animations', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.addInitScript(KEEP_WEBGL_DRAWINGS)
  await openEditorWithBlankProject(page, editor.url, 'Live Views')
  await addFixture(page)
  await withProjectStores(page, `async (project) => {
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'stage.zvsc'])
  }`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()

  // The 3D view: a canvas (not the placeholder) whose drawing holds the lit box on the background.
  const view = '[data-test=scene-stage] canvas.se-type-scene3d'
  await page.locator(view).waitFor({ timeout: 15_000 })
  await expect.poll(() => canvasColours(page, view), { timeout: 15_000 }).toBeGreaterThan(2)

  // The Spine character: the vendor player's canvas appears inside the node's box.
  await page.locator('[data-test=scene-stage] .se-type-spine .se-spine-host canvas').waitFor({ timeout: 15_000 })

  // The inspector's "Animation" picker offers "-" and the skeleton's animation.
  await page.locator('[data-test=tree-row]', { hasText: 'Spinner' }).click()
  const picker = page.locator('[data-test=scene-inspector] [data-test=field-animation]')
  await expect.poll(() => picker.textContent()).toContain('spin')
  await picker.click()
  expect((await page.locator('.zv-menu-item').allTextContents()).map((s) => s.trim())).toEqual(['-', 'spin'])
  await page.keyboard.press('Escape')

  await screenshot(page, 'scene-canvas-live-3d-spine')
  expect(errors).toEqual([])
  await context.close()
})
