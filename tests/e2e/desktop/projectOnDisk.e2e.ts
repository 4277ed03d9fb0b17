// A project made through the hub in the real desktop host lands on disk as plain files that other
// tools can read, and comes back from "My Projects" after it was closed.
import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { repoRoot } from '../support/browser'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let documents: string

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  documents = path.join(home, 'Documents')
  fs.mkdirSync(documents)
  // The folder picker cannot be driven over WebDriver; the host answers it with this folder.
  host = await startDesktopHost({ home, args: ['--automation-pick', documents] })
})
afterAll(async () => {
  await host?.stop()
})

const byText = (tag: string, text: string) => `//${tag}[normalize-space()='${text}']`

async function projectNameInTitleBar(): Promise<string | null> {
  return host.session.execute(`return document.querySelector('.title-bar .project-name')?.textContent ?? null`)
}

test('a Blank Project created in the hub is written to the chosen folder, and reopens from My Projects', async () => {
  const { session } = host
  await waitFor(async () => (await session.text(await session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub')

  await session.click(await session.find('[data-template="blank"]'))
  const nameField = await waitFor(() => session.find('[role=dialog] input'), 'the New Project dialog')
  await session.clear(nameField)
  await session.type(nameField, 'Moonlit Tale')
  await session.click(await session.findXPath(byText('button', 'Create Project')))
  await waitFor(async () => (await projectNameInTitleBar()) === 'Moonlit Tale', 'the workspace of the new project', 20_000)

  // On disk: the archive's files, every JSON file with two-space indentation, and the standard folders.
  const folder = path.join(documents, 'Moonlit Tale')
  const template = await JSZip.loadAsync(fs.readFileSync(path.join(repoRoot, 'static/templates/blank.zip')))
  const fromTemplate = (name: string) => template.file(name)!.async('string')
  const onDisk = (name: string) => fs.readFileSync(path.join(folder, name), 'utf8')

  for (const sub of ['scenes', 'characters', 'images', 'chapters', 'audio/sfx', 'audio/music', 'audio/ambient', 'audio/voice']) {
    expect(fs.statSync(path.join(folder, 'assets', sub)).isDirectory(), sub).toBe(true)
  }
  expect(onDisk('assets/chapters/first_chapter.zvcp')).toBe(await fromTemplate('assets/chapters/first_chapter.zvcp'))
  expect(onDisk('styles.json')).toBe(await fromTemplate('styles.json'))

  const projectText = onDisk('project.json')
  const project = JSON.parse(projectText)
  expect(projectText).toBe(JSON.stringify(project, null, 2))
  const templateProject = JSON.parse(await fromTemplate('project.json'))
  expect(project).toEqual({ ...templateProject, name: 'Moonlit Tale', id: expect.stringMatching(/^[0-9a-f]{8}$/), created: expect.any(Number), 'build.splashScreens': expect.any(Array) })
  expect(Object.keys(project).slice(0, Object.keys(templateProject).length)).toEqual(Object.keys(templateProject))

  const metasText = onDisk('file-metas.json')
  const metas = JSON.parse(metasText)
  expect(metasText).toBe(JSON.stringify(metas, null, 2))
  expect(metas.version).toBe(1)
  expect(Object.values(metas.assets).map((m) => (m as { path: string }).path)).toContain('assets/chapters/first_chapter.zvcp')

  // A bridge read outside the allowed folders is a missing file to the editor, not a crash.
  expect(
    await session.evaluate(`return await window.zarvokHost.invoke('fs.readTextFile', { path: '/etc/hostname' }).then(() => 'read', (e) => e.message)`),
  ).toContain('not allowed')

  // Close, then open it again from the list.
  await session.click(await session.find('[aria-label="Project menu"]'))
  await session.click(await waitFor(() => session.findXPath(`//*[@role='menuitem'][normalize-space()='Close Project']`), 'the project menu'))
  const card = await waitFor(() => session.find('[data-project="Moonlit Tale"]'), 'the project in My Projects', 20_000)
  // What a write killed halfway leaves; opening the project clears it (and nothing that merely looks alike).
  const leftover = path.join(folder, 'assets/scenes/.intro.zvsc.0badf00d.zarvok-tmp')
  const lookalike = path.join(folder, 'assets/.notes.txt.tmp')
  const old = new Date(Date.now() - 10 * 60_000)
  for (const file of [leftover, lookalike]) {
    fs.writeFileSync(file, 'half')
    fs.utimesSync(file, old, old)
  }
  await session.click(card)
  await waitFor(async () => (await projectNameInTitleBar()) === 'Moonlit Tale', 'the reopened project', 20_000)
  await waitFor(() => !fs.existsSync(leftover), 'the leftover of a killed write to go')
  expect(fs.existsSync(lookalike)).toBe(true)
})
