// Shared steps of the browser tests that drive the built editor on a project in private storage.
import { afterAll, beforeAll, expect } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { editorDist, launchChromium } from './browser'
import { serveFolder, type StaticServer } from './staticServer'

/**
 * Serves the built editor and starts Chromium before the file's tests, and stops both after them.
 * Read `browser` and `url` inside the tests, once they have started.
 */
export function useServedEditor(): { readonly browser: Browser; readonly url: string } {
  let server: StaticServer | undefined
  let browser: Browser | undefined
  beforeAll(async () => {
    server = await serveFolder(editorDist, { spa: true })
    browser = await launchChromium()
  })
  afterAll(async () => {
    await browser?.close()
    await server?.close()
  })
  return {
    get browser() {
      if (!browser) throw new Error('Chromium is not running: read the browser inside a test')
      return browser
    },
    get url() {
      if (!server) throw new Error('the editor is not served: read its address inside a test')
      return server.url
    },
  }
}

/** A path in a project, as "a/b.txt" or as its list of names. */
type StoredPath = string | readonly string[]

const segmentsOf = (path: StoredPath): string[] => (typeof path === 'string' ? path.split('/') : [...path])

/** The names of the project folders in the browser's private storage, sorted; empty before the first project. */
export function storedProjects(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const root = await navigator.storage.getDirectory()
    const names: string[] = []
    try {
      const projects = await root.getDirectoryHandle('projects')
      for await (const key of (projects as unknown as { keys(): AsyncIterable<string> }).keys()) names.push(key)
    } catch {
      // no projects folder yet
    }
    return names.sort()
  })
}

/** A file of a project in the browser's private storage, as text; null when it (or its folder) does not exist. */
export function readStored(page: Page, project: string, path: StoredPath): Promise<string | null> {
  return page.evaluate(
    async ([folder, segments]) => {
      try {
        let dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('projects')
        dir = await dir.getDirectoryHandle(folder)
        for (const name of segments.slice(0, -1)) dir = await dir.getDirectoryHandle(name)
        return await (await (await dir.getFileHandle(segments[segments.length - 1])).getFile()).text()
      } catch {
        return null
      }
    },
    [project, segmentsOf(path)] as const,
  )
}

/** A JSON file of a project in the browser's private storage, parsed; rejects when it is missing. */
export async function readStoredJson<T = Record<string, any>>(page: Page, project: string, path: StoredPath): Promise<T> {
  const text = await readStored(page, project, path)
  if (text === null) throw new Error(`${project}/${segmentsOf(path).join('/')} is not in the browser's storage`)
  return JSON.parse(text) as T
}

/** Writes a file of a project straight into the browser's private storage, folders made as needed, as another program would. */
export function writeStored(page: Page, project: string, path: StoredPath, text: string): Promise<void> {
  return page.evaluate(
    async ([folder, segments, content]) => {
      let dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('projects')
      dir = await dir.getDirectoryHandle(folder)
      for (const name of segments.slice(0, -1)) dir = await dir.getDirectoryHandle(name, { create: true })
      const writable = await (await dir.getFileHandle(segments[segments.length - 1], { create: true })).createWritable()
      await writable.write(content)
      await writable.close()
    },
    [project, segmentsOf(path), text] as const,
  )
}

/**
 * Creates a project from one of the hub's templates (`data-template`) in the browser's storage, from
 * the English hub the page shows, and waits for its workspace.
 */
export async function createProjectFromTemplate(page: Page, template: string, name: string, timeout?: number): Promise<void> {
  await page.getByRole('tab', { name: 'Templates' }).click()
  await page.locator(`[data-template="${template}"]`).click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent(), { timeout }).toBe(name)
}

/** Creates a Blank Project in the browser's storage from the hub the page shows, and waits for its workspace. */
export function createBlankProject(page: Page, name: string): Promise<void> {
  return createProjectFromTemplate(page, 'blank', name)
}

/** Closes the open project through the English project menu and waits for the hub's project list. */
export async function closeProjectFromMenu(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Project menu' }).click()
  await page.getByRole('menuitem', { name: 'Close Project' }).click()
  await page.getByRole('tab', { name: /My Projects/ }).waitFor()
}

/** Opens the editor at `url`, waits for its preview service worker, and creates a Blank Project there. */
export async function openEditorWithBlankProject(page: Page, url: string, name: string): Promise<void> {
  await page.goto(url)
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
  await createBlankProject(page, name)
}

/**
 * Runs `fn` (the source of a function) in the page with the editor's project stores and `arg`. The
 * project's state is spread over a few stores; the function sees one object on which every member is
 * found (and set) where it lives.
 */
export function withProjectStores<T>(page: Page, fn: string, arg?: unknown): Promise<T> {
  return page.evaluate(
    ([source, a]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, unknown> } } } } }).__vue_app__
      const pinia = app.config.globalProperties.$pinia
      const stores = ['project', 'projectFiles', 'projectFileIndex', 'projectStyles', 'projectVariables', 'editor']
        .map((id) => pinia._s.get(id) as Record<string | symbol, unknown> | undefined)
        .filter((s): s is Record<string | symbol, unknown> => !!s)
      const owner = (key: string | symbol) => stores.find((s) => key in s)
      const project = new Proxy({} as Record<string | symbol, unknown>, {
        get: (_t, key) => {
          const s = owner(key)
          const v = s?.[key]
          return typeof v === 'function' ? (v as (...x: unknown[]) => unknown).bind(s) : v
        },
        set: (_t, key, value) => {
          const s = owner(key)
          if (!s) return false
          s[key] = value
          return true
        },
      })
      return (new Function(`return (${source})`)() as (p: unknown, x: unknown) => unknown)(project, a)
    },
    [fn, arg] as const,
  ) as Promise<T>
}
