#!/usr/bin/env node
// Renders the pictures of the project templates, drawn as SVG in project-templates/source/art/, to
// PNG files beside them in art/png/ with Debian's Chromium (transparent where the drawing is). The
// template generator copies the PNG files into the template folders.
//   node scripts/render-template-art.mjs [name ...]   only the named drawings (without .svg)
import { chromium } from 'playwright-core'
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const artDir = fileURLToPath(new URL('../project-templates/source/art/', import.meta.url))
const outDir = path.join(artDir, 'png')
const wanted = process.argv.slice(2)
const names = fs
  .readdirSync(artDir)
  .filter((f) => f.endsWith('.svg'))
  .map((f) => f.slice(0, -4))
  .filter((n) => wanted.length === 0 || wanted.includes(n))

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
})
fs.mkdirSync(outDir, { recursive: true })
for (const name of names) {
  const svg = fs.readFileSync(path.join(artDir, `${name}.svg`), 'utf8')
  const size = /<svg[^>]*\swidth="(\d+)"[^>]*\sheight="(\d+)"/.exec(svg)
  if (!size) throw new Error(`${name}.svg: the svg element needs width and height`)
  const [width, height] = [Number(size[1]), Number(size[2])]
  const page = await browser.newPage({ viewport: { width, height } })
  await page.setContent(`<!DOCTYPE html><html><body style="margin:0;background:transparent">${svg}</body></html>`)
  await page.locator('svg').screenshot({ path: path.join(outDir, `${name}.png`), omitBackground: true })
  await page.close()
  console.log(`art/png/${name}.png (${width}×${height})`)
}
await browser.close()
