// The story preview of the built editor in Chromium, on a Blank Project in the browser's private
// storage: each case puts its nodes into the open chapter, plays it from the chapter editor's play
// button and checks what the preview window shows. Time runs on the page's controllable clock, so
// pauses and speeds are checked by advancing it, never by measuring.

import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { createBlankProject, useServedEditor, withProjectStores } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

/** Runs `fn` (source of a function) with the story store. */
function withStory<T>(page: Page, fn: string, arg?: unknown): Promise<T> {
  return page.evaluate(
    ([source, a]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
      const story = app.config.globalProperties.$pinia._s.get('story')
      return (new Function(`return (${source})`)() as (s: unknown, x: unknown) => unknown)(story, a)
    },
    [fn, arg] as const,
  ) as Promise<T>
}

/** Replaces the chapter's nodes: the first one given is the start node. */
async function setNodes(page: Page, nodes: Record<string, string>) {
  await withStory(
    page,
    `(story, nodes) => {
      story.stopStory()
      story.editingChapter.nodes = Object.entries(nodes).map(([id, content], i) => ({ id, x: 40 + i * 200, y: 120, isStartNode: i === 0, content, brokenLinks: [], tags: [] }))
      story.updateAllConnections()
    }`,
    nodes,
  )
}

const text = (page: Page) => page.locator('[data-test=preview-text]')
/** The text as the reader sees it (the hidden rest of a word being revealed left out). */
const visibleText = (page: Page) =>
  text(page).evaluate((el) => [...el.childNodes].map((n) => (n instanceof HTMLElement && n.children.length ? n.children[0].textContent : n.textContent)).join(''))
const state = (page: Page) => text(page).getAttribute('data-state')
const history = (page: Page) => withStory<string[]>(page, '(s) => s.playHistory.map((e) => e.nodeID)')

interface Case {
  name: string
  nodes: Record<string, string>
  variables?: Record<string, unknown>
  check(page: Page): Promise<void>
}

/** Advances the paused page clock and reads the visible text. */
async function after(page: Page, ms: number) {
  await page.clock.runFor(ms)
  return visibleText(page)
}

const CASES: Case[] = [
  {
    name: 'a link is shown as a link; following it plays its node and enables Rewind',
    nodes: { start: 'Hello <link cave>the cave</link>', cave: 'Dark and damp' },
    async check(page) {
      await page.clock.runFor(2000)
      await expect.poll(() => visibleText(page)).toBe('Hello the cave')
      expect(await page.locator('[data-test=preview-text] .doravizo-link').allTextContents()).toEqual(['the', 'cave'])
      expect(await page.locator('[data-test=preview-rewind]').isDisabled()).toBe(true)
      await page.locator('[data-test=preview-text] .doravizo-link').first().click()
      await page.clock.runFor(2000)
      await expect.poll(() => visibleText(page)).toBe('Dark and damp')
      expect(await history(page)).toEqual(['start', 'cave'])
      expect(await page.locator('[data-test=preview-rewind]').isDisabled()).toBe(false)
      expect(await page.locator('[data-playing] .name').textContent()).toBe('Cave')
      await page.locator('[data-test=preview-rewind]').click()
      await page.clock.runFor(2000)
      await expect.poll(() => visibleText(page)).toBe('Hello the cave')
      expect(await history(page)).toEqual(['start'])
    },
  },
  {
    name: 'two options end the node awaiting a choice with one button each',
    nodes: { start: 'Which way?\n[LinkOption(a, Go left)]\n[LinkOption(b, Go right)]', a: 'Left', b: 'Right' },
    async check(page) {
      await page.locator('[data-test=preview-skip]').click()
      await expect.poll(() => state(page)).toBe('awaitingOption')
      expect(await page.locator('[data-test=preview-option]').allTextContents()).toEqual(['Go left', 'Go right'])
      await page.locator('[data-test=preview-option]', { hasText: 'Go right' }).click()
      await page.locator('[data-test=preview-skip]').click()
      await expect.poll(() => visibleText(page)).toBe('Right')
    },
  },
  {
    name: '[Pause(1.5)] waits one second',
    nodes: { start: '[Pause(1.5)]x' },
    async check(page) {
      expect(await after(page, 990)).toBe('')
      expect(await after(page, 60)).toBe('x')
    },
  },
  {
    name: '[TextSpeed(2)] halves the delay',
    nodes: { start: '[TextSpeed(2)]xy' },
    async check(page) {
      expect(await after(page, 20)).toBe('x')
      expect(await after(page, 15)).toBe('xy')
    },
  },
  {
    name: '[TextSpeed(0)] sets the delay to base ÷ 0.05',
    nodes: { start: '[TextSpeed(0)]x' },
    async check(page) {
      expect(await after(page, 590)).toBe('')
      expect(await after(page, 20)).toBe('x')
    },
  },
  {
    name: '[Music(theme)] has no effect and the reveal goes on',
    nodes: { start: 'a [Music(theme)]b' },
    async check(page) {
      expect(await after(page, 100)).toBe('a b')
      expect(await state(page)).toBe('notPlaying')
    },
  },
  {
    name: 'a set of a variable the project lacks changes nothing; the fallback is printed',
    nodes: { start: '{set($gold, 5)}{print($gold, fallback=0)} {set($coins, 7)}{$coins}' },
    variables: { coins: 1 },
    async check(page) {
      await page.locator('[data-test=preview-skip]').click()
      await expect.poll(() => visibleText(page)).toBe('0 7')
      await page.locator('[data-test=preview-variables-toggle]').click()
      const rows = page.locator('[data-test=preview-variable]')
      expect(await rows.allTextContents()).toEqual(['$coins7'])
      expect(await rows.first().getAttribute('data-changed')).toBe('true')
    },
  },
  {
    name: 'a link to a node that does not exist shows the missing placeholder',
    nodes: { start: 'Go <link nowhere>on</link>' },
    async check(page) {
      await page.locator('[data-test=preview-skip]').click()
      await page.locator('[data-test=preview-text] .doravizo-link').first().click()
      await expect.poll(() => visibleText(page)).toBe('[ This node is Missing ]')
      await page.locator('[data-test=preview-rewind]').click()
      await page.locator('[data-test=preview-skip]').click()
      await expect.poll(() => visibleText(page)).toBe('Go on')
    },
  },
  {
    name: 'Jump to End during a five-second pause goes on at once',
    nodes: { start: 'wait[Pause(5)] done' },
    async check(page) {
      expect(await after(page, 500)).toBe('wait')
      await page.locator('[data-test=preview-skip]').click()
      await expect.poll(() => visibleText(page)).toBe('wait done')
    },
  },
]

test('the story preview plays the chapter from the chapter editor', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.clock.install()
  await page.goto(editor.url)
  await createBlankProject(page, 'Preview Tale')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await withProjectStores(page, '(p, path) => p.openFile(path)', CHAPTER)
  await page.locator('[data-test=chapter-canvas]').waitFor()

  const failures: string[] = []
  for (const c of CASES) {
    try {
      await page.clock.resume()
      await setNodes(page, c.nodes)
      await withProjectStores(page, '(p, values) => { p.variables = values }', c.variables ?? {})
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000))
      await page.locator('[data-test=play-chapter]').click()
      await page.locator('[data-test=story-preview-window]').waitFor()
      await c.check(page)
      // The play button stops the playthrough and the preview window goes.
      await page.locator('[data-test=play-chapter]').click()
      await page.locator('[data-test=story-preview-window]').waitFor({ state: 'detached' })
    } catch (err) {
      failures.push(`${c.name}: ${String(err).split('\n')[0]}`)
      await screenshot(page, 'story-preview-' + c.name.replace(/\W+/g, '-').slice(0, 40))
      await withStory(page, '(s) => s.stopStory()')
    }
  }
  expect(failures).toEqual([])
  expect(errors).toEqual([])
  await context.close()
})

test('the node editor links the markup reference; playing from it hides it until the playthrough ends; another chapter stops it', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Preview Tale Two')
  await page.locator('.bottom-panel').getByRole('button', { name: 'Close' }).click()
  await withProjectStores(page, '(p, path) => p.openFile(path)', CHAPTER)
  await page.locator('[data-test=chapter-canvas]').waitFor()
  await setNodes(page, { start: 'One', second: 'Two [AwaitClick()] more' })
  await withStory(page, "(s) => { s.editingNodeId = 'second' }")
  await page.locator('[data-test=node-editor-window]').waitFor()

  // The node editor's help leads to the full markup reference, served with the editor.
  await page.locator('[data-test=node-view-menu]').click()
  await page.getByRole('menuitem', { name: 'Help' }).click()
  const full = page.locator('[data-test=reference-full]')
  expect(await full.getAttribute('href')).toBe('/doravizo-reference.html')
  expect(await page.evaluate(async () => {
    const r = await fetch('/doravizo-reference.html')
    return [r.status, (await r.text()).includes('<h1>Doravizo Markup Reference</h1>')]
  })).toEqual([200, true])
  await page.locator('[data-test=reference-close]').click()

  await page.locator('[data-test=node-play]').click()
  await page.locator('[data-test=story-preview-window]').waitFor()
  expect(await page.locator('[data-test=node-editor-window]').count()).toBe(0)
  await expect.poll(() => page.locator('[data-test=preview-awaiting]').isVisible()).toBe(true)
  await page.locator('[data-test=story-preview]').click()
  await expect.poll(() => visibleText(page)).toBe('Two  more')
  expect(await page.locator('[data-playing] .name').textContent()).toBe('Second')

  // "Jump Here" from the node menu starts afresh at that node.
  await page.locator('[data-node-id="start"] .card').click({ button: 'right' })
  await page.getByRole('menuitem', { name: 'Jump Here' }).click()
  await expect.poll(() => history(page)).toEqual(['start'])

  await page.locator('[data-test=story-preview-window] .zv-window-header').getByRole('button', { name: 'Close' }).click()
  await page.locator('[data-test=node-editor-window]').waitFor()

  await page.locator('[data-test=play-chapter]').click()
  await page.locator('[data-test=story-preview-window]').waitFor()
  await withStory(
    page,
    `async (s) => {
      const app = document.querySelector('#app').__vue_app__
      const project = app.config.globalProperties.$pinia._s.get('project')
      await project.activeBackend.writeFile(['assets', 'chapters', 'other.zvcp'], JSON.stringify({ name: 'Other', description: '', id: 'other-id', tags: [], nodes: [{ id: 'start', x: 0, y: 0, isStartNode: true, content: 'x', brokenLinks: [] }] }))
      await s.openChapter(['assets', 'chapters', 'other.zvcp'])
    }`,
  )
  await page.locator('[data-test=story-preview-window]').waitFor({ state: 'detached' })
  expect(await withStory(page, '(s) => [s.isPlaying, s.currentlyPlayingNodeID]')).toEqual([false, ''])
  expect(errors).toEqual([])
  await context.close()
})
