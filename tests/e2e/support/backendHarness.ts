// Builds the page that runs the backend contract against real storage, and serves it.
import path from 'node:path'
import { build } from 'vite'
import { repoRoot } from './browser'
import { serveFolder, type StaticServer } from './staticServer'

export async function serveBackendHarness(): Promise<StaticServer> {
  const out = path.join(repoRoot, 'build/test-pages/backendHarness')
  await build({
    configFile: false,
    logLevel: 'warn',
    root: path.join(repoRoot, 'tests/e2e/browser/backendHarness'),
    base: '/',
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    build: { outDir: out, emptyOutDir: true },
  })
  return serveFolder(out)
}
