// The set-up the browser benchmarks share: their page's script bundled from the editor's own sources
// as one classic script, and the page's folder served on loopback and opened in Chromium.
import path from 'node:path'
import { build } from 'vite'
import type { Page } from 'playwright-core'
import { launchChromium, repoRoot } from '../../../tests/e2e/support/browser'
import { serveFolder } from '../../../tests/e2e/support/staticServer'

/**
 * Bundles `dir`/entry.ts, with the editor's import aliases, into `dir`/bundle/`fileName` as one
 * script that sets the global `name`.
 */
export async function bundleEntry(dir: string, name: string, fileName: string): Promise<void> {
  await build({
    configFile: false,
    logLevel: 'warn',
    root: dir,
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir: path.join(dir, 'bundle'),
      emptyOutDir: true,
      lib: { entry: path.join(dir, 'entry.ts'), formats: ['iife'], name, fileName: () => fileName },
    },
  })
}

/**
 * Serves `dir`, opens its index page in Chromium at the given size and runs `measure` on it; the
 * browser and the server are closed however it ends. Errors the page throws are printed.
 */
export async function withBenchPage<T>(dir: string, viewport: { width: number; height: number }, measure: (page: Page) => Promise<T>): Promise<T> {
  const server = await serveFolder(dir)
  const browser = await launchChromium()
  try {
    const page = await browser.newPage({ viewport })
    page.on('pageerror', (e) => console.error('page error:', e))
    await page.goto(server.url)
    return await measure(page)
  } finally {
    await browser.close()
    await server.close()
  }
}
