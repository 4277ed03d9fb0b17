// Bundles the command line into self-contained ES modules for Node: build/cli/zarvok.mjs, which loads
// each command's code from build/cli/chunks/ only when that command runs (node compiles every module it
// loads, and `check` should not compile the build pipeline). Everything, npm packages included, goes
// into the bundle, so the launcher needs nothing but node.
import { defineConfig } from 'vite'
import { fileURLToPath } from 'node:url'
import { readFileSync } from 'node:fs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const productVersion: string = JSON.parse(readFileSync(`${repoRoot}package.json`, 'utf8')).version

export default defineConfig({
  root: repoRoot,
  publicDir: false,
  logLevel: 'warn',
  define: { __ZARVOK_VERSION__: JSON.stringify(productVersion) },
  resolve: {
    alias: {
      '@': `${repoRoot}editor/src`,
      '@runtime': `${repoRoot}build-templates`,
    },
  },
  ssr: { noExternal: true, target: 'node' },
  build: {
    ssr: `${repoRoot}bin/cli/zarvok.ts`,
    outDir: `${repoRoot}build/cli`,
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rolldownOptions: {
      // JavaScript plugin timings are noise for a bundle this size
      checks: { pluginTimings: false },
      output: { entryFileNames: 'zarvok.mjs', chunkFileNames: 'chunks/[name]-[hash].mjs', format: 'es' },
    },
  },
})
