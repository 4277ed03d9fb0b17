// The story preview in the real desktop editor under Xvfb: a project folder on disk with one chapter;
// the chapter editor's play button opens the preview window and a click moves the story on. The
// markup reference page is served with the embedded editor files.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { afterAll, beforeAll, expect, test } from 'vitest'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { previewProjectArchive } from '../support/previewProject'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let folder: string

const CHAPTER = ['assets', 'chapters', 'tale.zvcp']
const chapter = {
  name: 'Tale',
  description: '',
  id: 'tale-id',
  tags: [],
  nodes: [{ id: 'start', x: 60, y: 80, isStartNode: true, content: 'First line[AwaitClick()] second line', brokenLinks: [], tags: [] }],
}

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  folder = path.join(home, 'Documents', 'Reading Tale')
  const zip = await JSZip.loadAsync(await previewProjectArchive('Reading Tale', [{ name: 'Title Screen', script: '' }], 'Title Screen'))
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue
    const target = path.join(folder, entry.name)
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.writeFileSync(target, await entry.async('nodebuffer'))
  }
  // Chapters open only in a project with the narrative module.
  const projectFile = path.join(folder, 'project.json')
  fs.writeFileSync(projectFile, JSON.stringify({ ...JSON.parse(fs.readFileSync(projectFile, 'utf8')), 'modules.narrative': true }, null, 2))
  fs.mkdirSync(path.join(folder, ...CHAPTER.slice(0, -1)), { recursive: true })
  fs.writeFileSync(path.join(folder, ...CHAPTER), JSON.stringify(chapter, null, 2))
  host = await startDesktopHost({ home })
})
afterAll(async () => {
  await host?.stop()
})

/** The text the preview shows, without the hidden rest of a word being revealed. */
const VISIBLE_TEXT = `const el = document.querySelector('[data-test=preview-text]');
  return el && [...el.childNodes].map((n) => (n instanceof HTMLElement && n.children.length ? n.children[0].textContent : n.textContent)).join('')`

test('the chapter editor plays the story in the preview window, and a click moves it on', async () => {
  const { session } = host
  await session.execute(`localStorage.setItem('desktop_last_project_path', arguments[0])`, [folder])
  await session.navigate(await session.url())
  await waitFor(() => session.execute(`return document.querySelector('.title-bar .project-name')?.textContent === 'Reading Tale'`), 'the project workspace', 20_000)

  await session.execute(
    `const app = document.querySelector('#app').__vue_app__
     app.config.globalProperties.$pinia._s.get('projectFiles').openFile(arguments[0])`,
    [CHAPTER],
  )
  await waitFor(() => session.execute(`return !!document.querySelector('[data-node-id="start"]')`), 'the chapter canvas', 20_000)

  await session.click(await session.find('[data-test=play-chapter]'))
  await waitFor(() => session.execute(`return !!document.querySelector('[data-test=story-preview-window]')`), 'the preview window')
  await waitFor(async () => (await session.execute<string>(VISIBLE_TEXT)) === 'First line', 'the first line', 10_000)
  expect(await session.execute(`return !!document.querySelector('[data-test=preview-awaiting]')`)).toBe(true)
  expect(await session.execute(`return !!document.querySelector('[data-playing="true"]')`)).toBe(true)

  await session.click(await session.find('[data-test=preview-text]'))
  await waitFor(async () => (await session.execute<string>(VISIBLE_TEXT)) === 'First line second line', 'the rest after the click', 10_000)

  // Stop Story closes the window (in this small window it covers the chapter's play button).
  await session.click(await session.find('[data-test=preview-stop]'))
  await waitFor(() => session.execute(`return !document.querySelector('[data-test=story-preview-window]')`), 'the window to close')

  expect(
    await session.evaluate(`const r = await fetch('/doravizo-reference.html'); return [r.status, (await r.text()).includes('Doravizo Markup Reference')]`),
  ).toEqual([200, true])
})
