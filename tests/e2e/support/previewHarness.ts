// Builds the game-preview harness page (tests/e2e/browser/previewHarness) below the sub-path /sub/,
// and a small playable game archive for it.
import fs from 'node:fs'
import path from 'node:path'
import { build } from 'vite'
import vue from '@vitejs/plugin-vue'
import { repoRoot } from './browser'
import { buildArchive, writeGameProject } from './builtGame'
import { testScenes } from '../fixtures/testScenes'
import { versionDefine } from './productVersion'

export const previewHarnessRoot = path.join(repoRoot, 'build/test-pages/previewHarness')

/** Builds the harness into previewHarnessRoot/sub/ and returns that root, to be served whole. */
export async function buildPreviewHarness(): Promise<string> {
  await build({
    configFile: false,
    logLevel: 'warn',
    define: versionDefine,
    root: path.join(repoRoot, 'tests/e2e/browser/previewHarness'),
    base: '/sub/',
    publicDir: path.join(repoRoot, 'static'),
    plugins: [vue()],
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    build: { outDir: path.join(previewHarnessRoot, 'sub'), emptyOutDir: true },
  })
  return previewHarnessRoot
}

/** A game whose start scene is "title" (its Play button leads to "gallery"), built, as a base64 archive. */
export async function previewGameArchive(name = 'Preview Game'): Promise<string> {
  const projectDir = writeGameProject({ name, scenes: testScenes('title', 'gallery', 'hud', 'badge'), startScene: 'title', width: 800, height: 450 })
  const archive = path.join(projectDir, 'game.zip')
  try {
    await buildArchive(projectDir, archive)
    return fs.readFileSync(archive).toString('base64')
  } finally {
    fs.rmSync(projectDir, { recursive: true, force: true })
  }
}
