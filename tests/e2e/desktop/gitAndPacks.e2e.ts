// Git initialisation and pack export in the real desktop host: a project created with "Initialize
// Git" is a repository on disk, and "Export as Pack" writes the pack where the author chooses in the
// host's save dialog (answered by an automation switch: a folder, so the suggested name is taken),
// with the credits file saved beside the folder's content.
import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import JSZip from 'jszip'
import { editorDist } from '../support/browser'
import { serveFolder, type StaticServer } from '../support/staticServer'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

let host: DesktopHost
let server: StaticServer
let documents: string
let packs: string

beforeAll(async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  documents = path.join(home, 'Documents')
  fs.mkdirSync(documents)
  // Apart from `documents`, so that a pack found here came through the save dialog, not the folder picker.
  packs = path.join(home, 'Packs')
  fs.mkdirSync(packs)
  // The editor as built in this tree, served to the host; the folder picker is answered with `documents`,
  // the save dialog with `packs` and the name it suggests.
  server = await serveFolder(editorDist, { spa: true })
  host = await startDesktopHost({ home, args: ['--automation-pick', documents, '--automation-save', packs, '--dev-server', server.url] })
})
afterAll(async () => {
  await host?.stop()
  await server?.close()
})

const byText = (tag: string, text: string) => `//${tag}[normalize-space()='${text}']`

test('Initialize Git makes the new project folder a repository on main; Export as Pack writes the pack where the save dialog says', async () => {
  const { session } = host
  await waitFor(async () => (await session.text(await session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub', 30_000)
  await session.click(await session.find('[data-template="blank"]'))
  const nameField = await waitFor(() => session.find('[role=dialog] input'), 'the New Project dialog')
  await session.clear(nameField)
  await session.type(nameField, 'Git Tale')
  await session.click(await session.find('[data-init-git]'))
  await session.click(await session.findXPath(byText('button', 'Create Project')))
  const folder = path.join(documents, 'Git Tale')
  // HEAD is written last, once the rest of the repository is there.
  await waitFor(async () => fs.existsSync(path.join(folder, '.git', 'HEAD')), 'the repository on disk', 20_000)
  expect(fs.readFileSync(path.join(folder, '.git', 'HEAD'), 'utf8')).toBe('ref: refs/heads/main\n')
  expect(fs.statSync(path.join(folder, '.git', 'objects')).isDirectory()).toBe(true)
  expect(fs.readFileSync(path.join(folder, '.gitignore'), 'utf8')).toMatch(/^# Build output\nbuild\/\ndist\/\n/)

  // A folder with a picture, exported as a pack through its context menu and credits dialog.
  fs.mkdirSync(path.join(folder, 'assets', 'UI Kit'), { recursive: true })
  fs.writeFileSync(path.join(folder, 'assets', 'UI Kit', 'button.png'), Buffer.from([137, 80, 78, 71]))
  await session.evaluate(`
    const app = document.querySelector('#app').__vue_app__
    await app.config.globalProperties.$pinia._s.get('projectFiles').refreshFileListing()
  `)
  await waitFor(() => session.find('[data-entry-id="assets/UI Kit"]'), 'the folder in the file browser')
  // WebDriver has no right click here; the context menu event is what the file browser listens to.
  await session.execute(
    `const el = document.querySelector('[data-entry-id="assets/UI Kit"]'); const r = el.getBoundingClientRect();
     el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.x + 5, clientY: r.y + 5, button: 2 }))`,
  )
  await session.click(await waitFor(() => session.findXPath(`//*[@role='menuitem'][normalize-space()='Export as Pack']`), 'the entry menu'))
  const author = await waitFor(() => session.find('[data-pack-field="author"]'), 'the export dialog')
  await session.type(author, 'Ana')
  await session.click(await session.find('[data-pack-export-confirm]'))
  const packFile = path.join(packs, 'UI Kit.zv-pack')
  await waitFor(async () => fs.existsSync(packFile), 'the pack where the save dialog put it', 20_000)
  expect(fs.existsSync(path.join(documents, 'UI Kit.zv-pack'))).toBe(false)
  const zip = await JSZip.loadAsync(fs.readFileSync(packFile))
  expect(Object.keys(zip.files).filter((n) => !n.endsWith('/')).sort()).toEqual(['UI Kit/button.png', 'UI Kit/credits.zvcd'])
  expect(JSON.parse(fs.readFileSync(path.join(folder, 'assets', 'UI Kit', 'credits.zvcd'), 'utf8'))).toMatchObject({ name: 'UI Kit', author: 'Ana' })
})
