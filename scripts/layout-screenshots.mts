#!/usr/bin/env -S npx tsx
// Pictures of the editor's main screens in a chosen language, theme and window size, taken in Debian's
// Chromium from the built editor (make editor first), for looking at the layout by eye: long labels,
// wide scripts and macrons against buttons, tabs, menus and the inspector's label column.
//   npx tsx scripts/layout-screenshots.mts [--out DIR] [lang:theme:WxH ...]
// Without arguments: Japanese at 1600x1000 and 1000x700 in both themes, and German light at 1600x1000.
// Pictures go to build/layout-screenshots/<lang>-<theme>-<W>x<H>-<screen>.png; they are not kept in git.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { editorDist, launchChromium, repoRoot } from '../tests/e2e/support/browser'
import { serveFolder } from '../tests/e2e/support/staticServer'

interface Look {
  lang: string
  theme: 'dark' | 'light'
  width: number
  height: number
}

const DEFAULT_LOOKS = ['ja:dark:1600x1000', 'ja:light:1600x1000', 'ja:dark:1000x700', 'ja:light:1000x700', 'de:light:1600x1000']

function parseLook(text: string): Look {
  const m = /^([a-z]{2}):(dark|light):(\d{3,4})x(\d{3,4})$/.exec(text)
  if (!m) throw new Error(`"${text}" is not lang:theme:WxH (for example ja:dark:1600x1000)`)
  return { lang: m[1], theme: m[2] as Look['theme'], width: Number(m[3]), height: Number(m[4]) }
}

const args = process.argv.slice(2)
const outAt = args.indexOf('--out')
const outDir = outAt >= 0 ? path.resolve(args[outAt + 1]) : path.join(repoRoot, 'build/layout-screenshots')
const looks = (outAt >= 0 ? args.filter((_, i) => i !== outAt && i !== outAt + 1) : args).map(parseLook)
if (looks.length === 0) looks.push(...DEFAULT_LOOKS.map(parseLook))

const PROJECT = 'Layout Tale'
const SCENE = ['assets', 'scenes', 'Title.zvsc']
const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

// Page code goes in as text: the script runner's compiled functions would carry helpers the page lacks.
const STORES = `(() => {
  const pinia = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia
  return { project: pinia._s.get('project'), files: pinia._s.get('projectFiles'), editor: pinia._s.get('editor'), story: pinia._s.get('story') }
})()`

/** Runs `code` in the page with the project, project files, workspace and story stores as `s`. */
function withStores(page: Page, code: string): Promise<unknown> {
  return page.evaluate(`(async () => { const s = ${STORES}; ${code} })()`)
}

/** Only the given windows stay open, the bottom panels closed; waits for the workspace to settle. */
async function showOnly(page: Page, open: string): Promise<void> {
  await withStores(page, `
    s.editor.openFilesAndWindows.splice(0)
    s.editor.isFileManagerOpen = false
    s.editor.isAnimationWindowOpen = false
    ${open}
  `)
  await page.waitForTimeout(600)
}

// Elements whose content is wider or taller than their box and cut off (clipped, scrolled or
// ellipsised): buttons, tabs, menu entries, labels and headings, the strips that hold them, and any
// text that ends in an ellipsis; and buttons, tabs and menu entries whose label wraps.
const CUT_OFF = `(() => {
  const cut = []
  const named = 'button, [role=tab], [role=tablist], [role=menuitem], label, h1, h2, h3, h4, .tabs, .zv-menu-item, .zv-window-title'
  for (const el of document.body.querySelectorAll('*')) {
    const box = el.getBoundingClientRect()
    if (box.width === 0 || box.height === 0) continue
    const style = getComputedStyle(el)
    if (!el.matches(named) && style.textOverflow !== 'ellipsis') continue
    if (el.matches('button, [role=tab], [role=menuitem]') && box.height < 60) {
      // A label that breaks onto a second line inside its control (cards, taller, wrap by design).
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT)
      let wrapped = false
      for (let node = walker.nextNode(); node && !wrapped; node = walker.nextNode()) {
        if (!node.textContent.trim()) continue
        const range = document.createRange()
        range.selectNodeContents(node)
        const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => r.top)
        wrapped = tops.some((top) => Math.abs(top - tops[0]) > 4)
      }
      if (wrapped) cut.push('wrapped ' + el.tagName.toLowerCase() + ' "' + (el.textContent || '').trim().replace(/\\s+/g, ' ').slice(0, 60) + '"')
    }
    const wide = el.scrollWidth > el.clientWidth + 1 && style.overflowX !== 'visible'
    const tall = el.scrollHeight > el.clientHeight + 1 && style.overflowY !== 'visible' && el.getAttribute('role') !== 'tablist'
    const by = wide ? el.scrollWidth - el.clientWidth : el.scrollHeight - el.clientHeight
    if (wide || tall) cut.push((wide ? 'wide ' : 'tall ') + 'by ' + by + 'px ' + el.tagName.toLowerCase() + ' "' + (el.textContent || '').trim().replace(/\\s+/g, ' ').slice(0, 60) + '"')
  }
  return cut
})()`

async function shoot(page: Page, look: Look, screen: string): Promise<void> {
  const file = path.join(outDir, `${look.lang}-${look.theme}-${look.width}x${look.height}-${screen}.png`)
  await page.screenshot({ path: file })
  console.log(file)
  for (const line of (await page.evaluate(CUT_OFF)) as string[]) console.log(`  cut off: ${line}`)
}

/** Opens a tool window alone and photographs each of its tabs. */
async function shootToolWindow(page: Page, look: Look, tool: string, screen: string): Promise<void> {
  await showOnly(page, `s.editor.openWindow(${JSON.stringify(tool)})`)
  await shoot(page, look, screen)
  const tabs = await page.locator(`[data-window-id="${tool}"] [role=tab]`).all()
  for (const [i, tab] of tabs.entries()) {
    if (i === 0) continue
    // The tab strip may still be scrolling its chosen tab into view, which never counts as stable.
    await tab.click({ force: true })
    // Away from the tabs, so no tooltip covers the picture.
    await page.mouse.move(look.width - 4, look.height / 2)
    await page.waitForTimeout(900)
    await shoot(page, look, `${screen}-tab${i + 1}`)
  }
}

async function photograph(browser: Browser, url: string, look: Look): Promise<void> {
  const context = await browser.newContext({ viewport: { width: look.width, height: look.height } })
  const page = await context.newPage()
  page.on('pageerror', (e) => console.warn(`page error (${look.lang}): ${e}`))

  // The project is made in English (the steps find the hub's controls by their English names), then
  // the language and theme are chosen and the page reloaded into the reopened project.
  await page.goto(url)
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)')
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(PROJECT)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await page.locator('.title-bar .project-name', { hasText: PROJECT }).waitFor()
  await withStores(page, `await s.files.createSceneFile(${JSON.stringify(SCENE)})`)
  await page.evaluate(`
    localStorage.setItem('app_settings_language', ${JSON.stringify(JSON.stringify(look.lang))})
    localStorage.setItem('app_settings_theme', ${JSON.stringify(JSON.stringify(look.theme))})
  `)
  await page.reload()
  await page.locator('.title-bar .project-name').waitFor()

  await showOnly(page, `s.editor.isFileManagerOpen = true`)
  await shoot(page, look, 'workspace-file-browser')

  await showOnly(page, `s.files.openFile(${JSON.stringify(CHAPTER)})`)
  await page.locator('[data-test=chapter-canvas]').waitFor()
  await shoot(page, look, 'chapter-editor')
  // The node editor beside the chapter: a double click on the first node opens it.
  const firstNode = page.locator('[data-test=chapter-canvas] [data-node-id] .card').first()
  if (await firstNode.count()) {
    await firstNode.dblclick()
    await page.waitForTimeout(600)
    await shoot(page, look, 'chapter-node-editor')
    await withStores(page, `s.story.editingNodeId = null`)
  }

  await showOnly(page, `s.files.openFile(${JSON.stringify(SCENE)})`)
  await page.locator('[data-test=scene-editor] [data-test=scene-stage]').waitFor()
  // A text node from the tree's menu, so the inspector shows the fields of a node rather than of the root.
  await page.locator('[data-test=tree-row-root]').click({ button: 'right' })
  await page.locator('.zv-menu-item').first().hover()
  await page.waitForTimeout(300)
  await shoot(page, look, 'scene-editor-menu')
  // The third entry: "Add Object" and then the submenu's Container and Text.
  await page.locator('.zv-menu-item').nth(2).click()
  await page.waitForTimeout(400)
  await shoot(page, look, 'scene-editor-inspector')
  const box = await page.locator('[data-test=scene-inspector]').boundingBox()
  if (box) {
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.wheel(0, 700)
    await page.waitForTimeout(300)
  }
  await shoot(page, look, 'scene-editor-inspector-scrolled')
  await page.keyboard.press('Control+s')
  await page.waitForTimeout(300)

  await shootToolWindow(page, look, 'projectSettings', 'project-settings')
  await shootToolWindow(page, look, 'preferences', 'preferences')

  await withStores(page, `await s.project.closeProject()`)
  await page.locator('[data-project]').first().waitFor()
  await page.waitForTimeout(400)
  await shoot(page, look, 'hub-projects')
  await page.locator('[role=tab]').first().click()
  await page.locator('[data-template="blank"]').waitFor()
  await page.waitForTimeout(400)
  await shoot(page, look, 'hub-templates')
  await page.locator('[data-template="blank"]').click()
  await page.getByRole('dialog').locator('label.choice').last().click()
  await page.getByRole('dialog').getByRole('note').waitFor()
  await page.waitForTimeout(300)
  await shoot(page, look, 'hub-new-project')
  await context.close()
}

// Without a Japanese or Chinese face the browser draws boxes, and the pictures say nothing about layout.
for (const lang of new Set(looks.map((l) => l.lang).filter((l) => l === 'ja' || l === 'zh'))) {
  const faces = execFileSync('fc-list', [`:lang=${lang}`], { encoding: 'utf8' }).trim()
  if (!faces) throw new Error(`no font for "${lang}" is installed (scripts/bootstrap.sh installs fonts-noto-cjk)`)
}

fs.mkdirSync(outDir, { recursive: true })
const server = await serveFolder(editorDist, { spa: true })
const browser = await launchChromium()
try {
  for (const look of looks) await photograph(browser, server.url, look)
} finally {
  await browser.close()
  await server.close()
}
