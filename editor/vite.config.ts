import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'

const editorRoot = fileURLToPath(new URL('.', import.meta.url))
const repoRoot = fileURLToPath(new URL('..', import.meta.url))

export default defineConfig({
  root: editorRoot,
  base: '/',
  publicDir: `${repoRoot}static`,
  plugins: [vue()],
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
    include: ['editor/src/**/*.test.ts', 'build-templates/**/*.test.ts', 'bin/**/*.test.ts', 'project-templates/source/**/*.test.ts'],
    environment: 'node',
  },
})
