// Builds the game-preview harness page (tests/e2e/browser/previewHarness) below the sub-path /sub/,
// and a small playable game archive for it.
import fs from 'node:fs'
import path from 'node:path'
import JSZip from 'jszip'
import { build } from 'vite'
import vue from '@vitejs/plugin-vue'
import { repoRoot } from './browser'
import { assembleGame, fixtureScenes } from './gameHarness'

export const previewHarnessRoot = path.join(repoRoot, 'build/test-pages/previewHarness')

/** Builds the harness into previewHarnessRoot/sub/ and returns that root, to be served whole. */
export async function buildPreviewHarness(): Promise<string> {
  await build({
    configFile: false,
    logLevel: 'warn',
    root: path.join(repoRoot, 'tests/e2e/browser/previewHarness'),
    base: '/sub/',
    publicDir: path.join(repoRoot, 'static'),
    plugins: [vue()],
    resolve: { alias: { '@': path.join(repoRoot, 'editor/src'), '@runtime': path.join(repoRoot, 'build-templates') } },
    build: { outDir: path.join(previewHarnessRoot, 'sub'), emptyOutDir: true },
  })
  return previewHarnessRoot
}

async function zipFolder(dir: string): Promise<string> {
  const zip = new JSZip()
  const walk = (rel: string) => {
    for (const entry of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
      const child = rel ? `${rel}/${entry.name}` : entry.name
      if (entry.isDirectory()) walk(child)
      else zip.file(child, fs.readFileSync(path.join(dir, child)))
    }
  }
  walk('')
  return zip.generateAsync({ type: 'base64', compression: 'DEFLATE' })
}

/** A game whose start scene is "title" (its button leads to "gallery"), zipped, as base64. */
export async function previewGameArchive(projectName = 'Preview Game'): Promise<string> {
  const dir = assembleGame({ scenes: fixtureScenes('title', 'gallery'), startScene: 'title', projectName, width: 800, height: 450 })
  try {
    return await zipFolder(dir)
  } finally {
    fs.rmSync(dir, { recursive: true, force: true })
  }
}
