import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'
import { readFileSync } from 'node:fs'

const editorRoot = fileURLToPath(new URL('.', import.meta.url))
const repoRoot = fileURLToPath(new URL('..', import.meta.url))
const editorVersion: string = JSON.parse(readFileSync(`${repoRoot}package.json`, 'utf8')).version

export default defineConfig({
  root: editorRoot,
  base: '/',
  publicDir: `${repoRoot}static`,
  plugins: [vue()],
  // The editor's version comes from package.json; the build date is the day of the build.
  define: {
    __ZARVOK_VERSION__: JSON.stringify(editorVersion),
    __ZARVOK_BUILD_DATE__: JSON.stringify(new Date().toISOString().slice(0, 10)),
  },
  resolve: {
    alias: {
      '@': `${editorRoot}src`,
      '@runtime': `${repoRoot}build-templates`,
    },
  },
  server: {
    host: '127.0.0.1',
    fs: { allow: [repoRoot] },
  },
  build: {
    outDir: `${repoRoot}build/editor-dist`,
    emptyOutDir: true,
    chunkSizeWarningLimit: 4096,
  },
  test: {
    root: repoRoot,
    include: ['editor/src/**/*.test.ts', 'build-templates/**/*.test.ts', 'bin/**/*.test.ts'],
    environment: 'node',
    // The game's style sheet template is read as text by the build; Vitest would otherwise hand
    // tests an empty string for it.
    css: { include: [/build-templates\/.*\.css/] },
  },
})
