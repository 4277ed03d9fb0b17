import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'
import { readFileSync, statSync } from 'node:fs'
import path from 'node:path'
import type { Connect, Plugin } from 'vite'

const editorRoot = fileURLToPath(new URL('.', import.meta.url))
const repoRoot = fileURLToPath(new URL('..', import.meta.url))
const editorVersion: string = JSON.parse(readFileSync(`${repoRoot}package.json`, 'utf8')).version

// The build fetches the player shells from the editor's own origin and trusts a success: a shell
// path that is not there must answer 404, never the editor's page (the single-page fallback).
function runtimeShellsOrNothing(): Plugin {
  const only = (folder: string): Connect.NextHandleFunction => (req, res, next) => {
    const pathname = (req.url ?? '').split('?')[0]
    if (!pathname.startsWith('/runtime-shells/')) return next()
    let file = ''
    try {
      file = path.resolve(folder, '.' + decodeURIComponent(pathname))
    } catch {
      // a malformed escape is no file
    }
    if (file.startsWith(folder + path.sep) && statSync(file, { throwIfNoEntry: false })?.isFile()) return next()
    res.statusCode = 404
    res.end()
  }
  return {
    name: 'zarvok-runtime-shells',
    configureServer: (server) => void server.middlewares.use(only(path.resolve(server.config.publicDir))),
    configurePreviewServer: (server) =>
      void server.middlewares.use(only(path.resolve(server.config.root, server.config.build.outDir))),
  }
}

export default defineConfig({
  root: editorRoot,
  base: '/',
  publicDir: `${repoRoot}static`,
  plugins: [vue(), runtimeShellsOrNothing()],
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
    include: ['editor/src/**/*.test.ts', 'build-templates/**/*.test.ts', 'bin/**/*.test.ts', 'project-templates/source/**/*.test.ts'],
    environment: 'node',
    // The game's style sheet template is read as text by the build; Vitest would otherwise hand
    // tests an empty string for it.
    css: { include: [/build-templates\/.*\.css/] },
  },
})
