// The visual script graph in the built editor in Chromium: with the module on, a small graph drawn
// with the pointer (a Custom Function that writes a Store variable and shows text), compiled, its
// generated code copied into the scene script, and its effect seen by clicking a button in the game.

import { expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { openEditorWithBlankProject, readStored, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

async function addFromRootMenu(page: Page, label: string) {
  await page.locator('[data-test=tree-row-root]').click({ button: 'right' })
  await page.locator('.zv-menu-item', { hasText: 'Add Object' }).first().hover()
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${label}\\s*$`) }).first().click()
}

async function setReference(page: Page, id: string) {
  await page.locator('[data-test=scene-inspector] [data-test=set-reference]').click()
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').fill(id)
  await page.locator('[data-test=scene-inspector] [data-test=field-reference]').press('Enter')
  await page.locator(`[data-test=scene-stage] [data-node-id="${id}"]`).waitFor()
}

const canvas = (page: Page) => page.locator('[data-test=vs-canvas]')

/** Adds a node from the canvas menu at a point of the canvas. */
async function addNode(page: Page, at: { x: number; y: number }, category: string, label: string) {
  await canvas(page).click({ button: 'right', position: at })
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${category}\\s*$`) }).first().hover()
  await page.locator('.zv-menu-item', { hasText: new RegExp(`^\\s*${label.replace(/[()]/g, '\\$&')}\\s*$`) }).first().click()
}

const node = (page: Page, type: string) => page.locator(`[data-test=vs-node][data-node-type=${type}]`)
const port = (n: Locator, handle: string) => n.locator(`[data-handle="${handle}"] .vs-dot`)

async function centre(l: Locator) {
  const box = (await l.boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

/** Draws a wire with the pointer from one port to another. */
async function wire(page: Page, from: Locator, to: Locator) {
  const a = await centre(from)
  const b = await centre(to)
  await page.mouse.move(a.x, a.y)
  await page.mouse.down()
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 })
  await page.mouse.move(b.x + 4, b.y + 3, { steps: 4 })
  await page.mouse.up()
}

test('a graph drawn with the module on compiles to code that, pasted into the script, runs in the game', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.setViewportSize({ width: 1440, height: 900 })
  await openEditorWithBlankProject(page, editor.url, 'Graph Tale')
  await withProjectStores(page, `async (project) => {
    await project.setVariable('score', 0)
    await project.createSceneFile(['assets', 'scenes', 'Title.zvsc'])
    project.isFileManagerOpen = false
    project.openFile(['assets', 'scenes', 'Title.zvsc'])
  }`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()

  // Without the module the toggle is not offered.
  expect(await page.locator('[data-test=scene-graph-toggle]').count()).toBe(0)
  await withProjectStores(page, `async (project) => {
    await project.writeProjectSetting('modules.visualScripting', true)
    await project.readModules()
  }`)

  await addFromRootMenu(page, 'Text')
  await setReference(page, 'title')
  await addFromRootMenu(page, 'Button')
  await setReference(page, 'btn-go')
  await page.locator('[data-test=scene-inspector] select[data-test=field-action]').selectOption('runAction')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').fill('greet')
  await page.locator('[data-test=scene-inspector] input[data-test=field-actionTarget]').press('Enter')

  await page.locator('[data-test=scene-graph-toggle]').click()
  await page.locator('[data-test=vs-empty]').waitFor()
  expect(await page.locator('[data-test=vs-empty]').textContent()).toBe('Right-click the canvas to add your first node.')
  expect(await page.locator('[data-test=scene-stage]').isVisible()).toBe(false)

  // A Custom Function asks for its name; an empty one is refused.
  await addNode(page, { x: 110, y: 80 }, 'Functions', 'Custom Function')
  const prompt = page.locator('.zv-modal')
  await prompt.locator('input').fill('  ')
  await prompt.getByRole('button', { name: 'OK', exact: true }).click()
  expect(await prompt.getByRole('alert').textContent()).toBe('Enter a function name.')
  await prompt.locator('input').fill('greet')
  await prompt.getByRole('button', { name: 'OK', exact: true }).click()
  await node(page, 'customFunction').waitFor()
  expect(await node(page, 'customFunction').locator('.vs-node-head').textContent()).toBe('greet')

  await addNode(page, { x: 330, y: 80 }, 'Variables', 'Set Variable')
  await addNode(page, { x: 330, y: 300 }, 'Math', 'PI')
  await addNode(page, { x: 110, y: 260 }, 'Scene', 'Scene Node')

  const setVar = node(page, 'setVar')
  await setVar.locator('[data-test=vs-var-name]').selectOption('score')
  const sceneNode = node(page, 'sceneNode')
  await sceneNode.locator('[data-test=vs-target]').selectOption('title')
  await sceneNode.locator('[data-test=vs-action]').selectOption('setText')
  await sceneNode.locator('[data-test=vs-argument]').fill('Clicked!')
  await sceneNode.locator('[data-test=vs-argument]').press('Enter')

  // Execution into data is refused with a reason; the right wires are drawn.
  await wire(page, port(node(page, 'customFunction'), 'exec-out-out'), port(setVar, 'data-in-value'))
  await expect.poll(() => page.locator('[data-test=vs-notice]').textContent()).toContain('Execution ports connect only to execution ports')
  expect(await page.locator('[data-test=vs-wire]').count()).toBe(0)
  await wire(page, port(node(page, 'customFunction'), 'exec-out-out'), port(setVar, 'exec-in'))
  await wire(page, port(node(page, 'mathPi'), 'data-out-result'), port(setVar, 'data-in-value'))
  await wire(page, port(sceneNode, 'exec-in'), port(setVar, 'exec-out-out'))
  await expect.poll(() => page.locator('[data-test=vs-wire]').count()).toBe(3)

  const expected = [
    '// greet',
    'async greet() {',
    '  const vars = new Proxy({}, { get: (_, key) => Store.Get(key), set: (_, key, value) => (Store.Set(key, value), true) });',
    '  vars.score = Math.PI;',
    '  this.dom.title.textContent = "Clicked!";',
    '},',
  ].join('\n')
  await expect.poll(() => page.locator('[data-test=vs-code]').textContent()).toBe(expected)

  // Compile writes the same text to the console.
  const logged = page.waitForEvent('console', (m) => m.text().includes('async greet()'))
  await page.locator('[data-test=vs-compile]').click()
  expect((await logged).text()).toBe(expected)

  // Moving a node is a scene edit that undo takes back (edits are grouped by a 500 ms pause).
  await page.waitForTimeout(700)
  const before = await node(page, 'mathPi').boundingBox()
  const head = await centre(node(page, 'mathPi').locator('.vs-node-head'))
  await page.mouse.move(head.x, head.y)
  await page.mouse.down()
  await page.mouse.move(head.x + 60, head.y + 40, { steps: 5 })
  await page.mouse.up()
  await expect.poll(async () => (await node(page, 'mathPi').boundingBox())!.x).toBeCloseTo(before!.x + 60, 0)
  await page.waitForTimeout(700)
  await page.keyboard.press('Control+z')
  await expect.poll(async () => (await node(page, 'mathPi').boundingBox())!.x).toBeCloseTo(before!.x, 0)
  expect(await page.locator('[data-test=vs-wire]').count()).toBe(3)

  await page.locator('[data-test=vs-fit]').click()
  await screenshot(page, 'visual-script-dark')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'light')`)
  await screenshot(page, 'visual-script-light')
  await page.setViewportSize({ width: 900, height: 700 })
  await screenshot(page, 'visual-script-narrow-light')
  await withProjectStores(page, `async () => document.documentElement.setAttribute('data-theme', 'dark')`)
  await screenshot(page, 'visual-script-narrow-dark')
  await page.setViewportSize({ width: 1440, height: 900 })

  // The author copies the generated code into the scene script.
  const code = (await page.locator('[data-test=vs-code]').textContent())!
  await page.locator('[data-test=scene-script-toggle]').click()
  const script = page.locator('[data-test=scene-script-editor] .cm-content')
  await script.waitFor()
  await script.click()
  await page.keyboard.press('Control+End')
  await page.keyboard.press('Enter')
  await page.keyboard.insertText(code)
  await expect.poll(() => page.locator('.cm-lintRange-error').count(), { timeout: 5000 }).toBe(0)

  await page.locator('[data-test=scene-save]').click()
  await expect.poll(() => page.locator('[data-test=scene-status]').textContent()).toBe('')
  const saved = JSON.parse((await readStored(page, 'Graph Tale', 'assets/scenes/Title.zvsc'))!)
  expect(saved.root.props.scriptGraph.nodes.map((n: { data: { nodeType: string } }) => n.data.nodeType)).toEqual(['customFunction', 'setVar', 'mathPi', 'sceneNode'])
  expect(saved.root.props.scriptGraph.edges).toHaveLength(3)

  await withProjectStores(page, `async (project) => project.writeProjectSetting('build.startScene', 'Title')`)
  const popupOpened = page.waitForEvent('popup')
  await page.getByTestId('play-button').click()
  const game = await popupOpened
  await expect.poll(() => game.url(), { timeout: 30_000 }).toContain('game-preview/index.html')
  const button = game.locator('.scene-btn-go')
  await button.waitFor({ timeout: 20_000 })
  await button.click()
  await expect.poll(() => game.locator('.scene-title').textContent()).toBe('Clicked!')
  expect(await game.evaluate(() => (window as unknown as { Store: { Get(k: string): unknown } }).Store.Get('score'))).toBeCloseTo(Math.PI)
  await screenshot(game, 'visual-script-played')
  expect(errors).toEqual([])
  await context.close()
})
