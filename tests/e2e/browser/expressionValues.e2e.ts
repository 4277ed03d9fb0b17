import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import type { Browser } from 'playwright-core'
import { launchChromium } from '../support/browser'
import { openGame, type GamePage } from '../support/gamePage'
import { buildProjectGame, type BuiltGame } from '../support/builtGame'

// Variables hold whatever a player typed or an author wrote: names in any language, quotes,
// backslashes, text that looks like code. A project on disk is built by the real command line and
// played in Chromium; the chapter prints every value, directly, through a loop and after a copy,
// and the text box must show each one exactly as it was stored.

const VALUES: string[] = [
  'Zoë',
  'José',
  "O'Brien",
  'Łódź 東京 Ærø',
  'say "hi"',
  'back\\slash \\" \\',
  'two\nlines',
  '${globalThis.pwned = 1}',
  '</script><script>globalThis.pwned = 1</script>',
  '"); globalThis.pwned = 1; ("',
  '`tick`; $dollar #hash',
  '🦊 𝔘',
]

const vars: Record<string, unknown> = { values: VALUES }
VALUES.forEach((v, i) => (vars[`v${i}`] = v))

// One line per form: each variable printed on its own, the list printed by a loop, a copy made
// with set and printed, and a concatenation inside one expression.
const CONTENT = [
  VALUES.map((_, i) => `{$v${i}}`).join('|'),
  '{for ($item in $values)\n{$item}|}',
  `{set($copy, $v2)}{print("<" + $copy + ">")}`,
  '{print($v0 + " & " + $v1, cap=true)}',
].join(' ~ ')

const EXPECTED = [
  VALUES.join('|'),
  VALUES.map((v) => `${v}|`).join(''),
  `<${VALUES[2]}>`,
  `${VALUES[0]} & ${VALUES[1]}`,
].join(' ~ ')

function node(id: string, type: string, props: Record<string, unknown>, children: unknown[] = []) {
  return {
    name: id, id, type, visible: true, userSelect: true, x: 40, y: 40, w: 1200, h: 600, rotation: 0,
    scaleX: 1, scaleY: 1, skewX: 0, skewY: 0, originX: 50, originY: 50, opacity: 1, zIndex: 0, props, children,
  }
}

const SCRIPT = `onStart() {
	Doravizo.Register("NodeEnd", () => { window.__revealed = true; });
	Doravizo.Init(this.dom.story_text, { speed: 1 });
	Doravizo.StartRevealChapterByID("values").then((reveal) => reveal && reveal.skip());
},`

const PROJECT: Record<string, unknown> = {
  'project.json': { name: 'Expression Values', 'build.startScene': 'story', 'modules.narrative': true },
  'styles.json': [],
  'variables.json': vars,
  'assets/scenes/story.zvsc': {
    version: 1,
    name: 'story',
    description: '',
    refImage: { path: '' },
    root: {
      ...node('__root__', 'container', { bgColor: '#101820', script: SCRIPT }, [
        node('story_text', 'text', { content: '', color: '#ffffff', fontSize: 18, referenceable: true, css: ['white-space: pre-wrap'] }),
      ]),
      x: 0,
      y: 0,
      w: 1280,
      h: 720,
    },
  },
  'assets/chapters/values.zvcp': {
    id: 'values',
    name: 'values',
    description: '',
    nodes: [{ id: 'start', isStartNode: true, x: 0, y: 0, content: CONTENT, brokenLinks: [] }],
    tags: [],
  },
}

function writeProject(files: Record<string, unknown>): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-e2e-values-'))
  const metas: Record<string, object> = {}
  for (const [rel, value] of Object.entries(files)) {
    const file = path.join(dir, ...rel.split('/'))
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, JSON.stringify(value, null, 2))
    if (rel.startsWith('assets/')) metas[`m${Object.keys(metas).length}`] = { path: rel, type: 'x', copyToBuild: true, props: {} }
  }
  fs.writeFileSync(path.join(dir, 'file-metas.json'), JSON.stringify({ version: 1, assets: metas }, null, 2))
  return dir
}

let projectDir: string
let browser: Browser
let game: BuiltGame
let played: GamePage

beforeAll(async () => {
  projectDir = writeProject(PROJECT)
  game = await buildProjectGame(projectDir, { dev: true })
  browser = await launchChromium()
  played = await openGame(browser, game)
})

afterAll(async () => {
  await played?.close()
  await browser?.close()
  await game?.close()
  if (projectDir) fs.rmSync(projectDir, { recursive: true, force: true })
})

describe('variables printed by a built game', () => {
  test('every value appears in the text box exactly as stored, with no warning and nothing run', async () => {
    const { page, errors, consoleLines } = played
    await page.waitForFunction(() => (window as unknown as { __revealed?: boolean }).__revealed === true, null, { timeout: 20_000 })
    expect(await page.locator('.scene-story_text').evaluate((el) => el.textContent)).toBe(EXPECTED)
    // The values reached the game's Store intact through the build, and the copy is the value.
    expect(await page.evaluate(() => [Store.Get('v2'), Store.Get('copy'), Store.Get('values')])).toEqual([VALUES[2], VALUES[2], VALUES])
    expect(await page.evaluate(() => (globalThis as { pwned?: unknown }).pwned)).toBeUndefined()
    expect(consoleLines.filter((l) => l.text.includes('[Doravizo]'))).toEqual([])
    expect(errors).toEqual([])
  })
})
