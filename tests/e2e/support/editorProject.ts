// Shared steps of the browser tests that drive the built editor on a project in private storage.
import { expect } from 'vitest'
import type { Page } from 'playwright-core'

/** Creates a Blank Project in the browser's storage from the hub the page shows, and waits for its workspace. */
export async function createBlankProject(page: Page, name: string): Promise<void> {
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await expect.poll(() => page.locator('.title-bar .project-name').textContent()).toBe(name)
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
