// The desktop New Project dialog says where the project will be created before the author commits:
// first the user's documents folder, then the folder the author picks with "Change…", and next time
// the folder of the last new project. The project lands exactly there.
import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { screenshotWindow, startDesktopHost, windowsTitled, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let documents: string
let stories: string

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  documents = path.join(home, 'Documents')
  stories = path.join(home, 'Stories')
  fs.mkdirSync(documents)
  fs.mkdirSync(stories)
  // The user's documents folder as the desktop names it (startDesktopHost points XDG_CONFIG_HOME here).
  fs.mkdirSync(path.join(home, '.config'), { recursive: true })
  fs.writeFileSync(path.join(home, '.config/user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n')
  // The folder chooser cannot be driven over WebDriver; the host answers it with this folder.
  host = await startDesktopHost({ home, args: ['--automation-pick', stories] })
})
afterAll(async () => {
  await host?.stop()
})

const byText = (tag: string, text: string) => `//${tag}[normalize-space()='${text}']`
const shownLocation = () =>
  host.session.execute<string | null>(`return document.querySelector('[data-test=project-location-path]')?.getAttribute('title') ?? null`)

async function openNewProjectDialog(): Promise<void> {
  const { session } = host
  await session.click(await waitFor(() => session.findXPath(`//*[@role='tab'][normalize-space()='Templates']`), 'the hub'))
  await session.click(await waitFor(() => session.find('[data-template="blank"]'), 'the templates'))
  await waitFor(() => session.find('[data-test=project-location]'), 'the location line of the New Project dialog')
}

test('the dialog shows the documents folder, "Change…" picks another, and the project is created there', async () => {
  const { session } = host
  await openNewProjectDialog()
  await waitFor(async () => (await shownLocation()) === documents, 'the documents folder as the location')
  const main = windowsTitled('Project Zarvok')[0]
  if (main) await screenshotWindow(main.id, 'new-project-location-desktop')

  await session.click(await session.find('[data-test=project-location-change]'))
  await waitFor(async () => (await shownLocation()) === stories, 'the chosen folder as the location')

  const nameField = await session.find('#new-project-name')
  await session.clear(nameField)
  await session.type(nameField, 'Harbour Tale')
  await session.click(await session.findXPath(byText('button', 'Create Project')))
  await waitFor(
    async () => (await session.execute<string | null>(`return document.querySelector('.title-bar .project-name')?.textContent ?? null`)) === 'Harbour Tale',
    'the workspace of the new project',
    30_000,
  )
  expect(JSON.parse(fs.readFileSync(path.join(stories, 'Harbour Tale', 'project.json'), 'utf8')).name).toBe('Harbour Tale')
  expect(fs.existsSync(path.join(documents, 'Harbour Tale'))).toBe(false)

  // The next new project is offered the same folder.
  await session.click(await session.find('[aria-label="Project menu"]'))
  await session.click(await waitFor(() => session.findXPath(`//*[@role='menuitem'][normalize-space()='Close Project']`), 'the project menu'))
  await openNewProjectDialog()
  await waitFor(async () => (await shownLocation()) === stories, 'the last folder offered again')
}, 120_000)
