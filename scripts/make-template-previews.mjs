#!/usr/bin/env node
// Takes the hub's preview pictures of the templates (static/templates/<id>.png): each template is
// built with the real build pipeline (a dev build, without splash screens), played in Debian's
// Chromium up to a moment that shows what it is, photographed at the stage size and scaled down to
// the card size.
//   node scripts/make-template-previews.mjs [id ...]
import { runnerImport } from 'vite'
import { chromium } from 'playwright-core'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const PICTURE = { width: 640, height: 360 }

const { module: games } = await runnerImport(`${root}tests/e2e/support/builtGame.ts`, {
  configFile: false,
  root,
  logLevel: 'warn',
  resolve: { alias: { '@': `${root}editor/src`, '@runtime': `${root}build-templates` } },
})

/** Clicks the story on until buttons for its choices show. */
async function playToChoices(page, textSelector) {
  const choices = () => page.locator('button[class^="scene-option_"]:visible').count()
  for (let tries = 0; (await choices()) === 0; tries++) {
    if (tries > 200) throw new Error('the story never offered a choice')
    await page.locator(textSelector).click({ force: true })
    await page.waitForTimeout(150)
  }
  // Let the buttons finish sliding in.
  await page.waitForTimeout(1200)
}

const POSES = {
  async basic_narrative(page) {
    await page.waitForFunction(() => document.querySelector('.scene-story_text')?.textContent, null, { timeout: 20_000 })
    await page.evaluate(() => document.fonts.ready)
    await playToChoices(page, '.scene-story_text')
  },
  async basic_template(page) {
    await page.getByRole('button', { name: 'Start' }).click({ timeout: 20_000 })
    await page.waitForFunction(() => document.querySelector('.scene-dialogue_text')?.textContent, null, { timeout: 20_000 })
    await page.evaluate(() => document.fonts.ready)
    await playToChoices(page, '.scene-dialogue_text')
  },
}

const wanted = process.argv.slice(2)
const ids = Object.keys(POSES).filter((id) => wanted.length === 0 || wanted.includes(id))
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
})
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-previews-'))
try {
  for (const id of ids) {
    const game = await games.buildProjectGame(path.join(root, 'project-templates', id), { dev: true })
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } })
    try {
      await page.goto(game.url)
      await POSES[id](page)
      const shot = path.join(scratch, `${id}.png`)
      await page.screenshot({ path: shot })
      const out = path.join(root, 'static', 'templates', `${id}.png`)
      execFileSync('convert', [shot, '-filter', 'Lanczos', '-resize', `${PICTURE.width}x${PICTURE.height}`, '-strip', out])
      console.log(`${path.relative(root, out)} (${PICTURE.width}×${PICTURE.height})`)
    } finally {
      await page.close()
      await game.close()
    }
  }
} finally {
  await browser.close()
  fs.rmSync(scratch, { recursive: true, force: true })
}
