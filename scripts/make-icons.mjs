// Renders the application mark (host/icons/zarvok-mark.svg) into every icon the editor and the host
// ship: static/icons/{32x32,128x128,128x128@2x}.png for the window and the web manifest, and
// host/icons/icon.icns (Mac) and host/icons/icon.ico (Windows). Run once after changing the mark:
//   node scripts/make-icons.mjs
// Uses Debian's Chromium to draw the SVG and ImageMagick to assemble the Windows icon.
import { chromium } from 'playwright-core'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const svg = fs.readFileSync(path.join(root, 'host/icons/zarvok-mark.svg'))
const sizes = [16, 32, 48, 64, 128, 256, 512, 1024]

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] })
const page = await browser.newPage()
const png = {}
for (const size of sizes) {
  await page.setViewportSize({ width: size, height: size })
  await page.setContent(
    `<html><body style="margin:0;background:transparent">` +
      `<img src="data:image/svg+xml;base64,${svg.toString('base64')}" width="${size}" height="${size}" style="display:block">` +
      `</body></html>`,
  )
  await page.waitForFunction(() => document.images[0].complete)
  png[size] = await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: size, height: size } })
}
await browser.close()

const staticIcons = path.join(root, 'static/icons')
fs.mkdirSync(staticIcons, { recursive: true })
fs.writeFileSync(path.join(staticIcons, '32x32.png'), png[32])
fs.writeFileSync(path.join(staticIcons, '128x128.png'), png[128])
fs.writeFileSync(path.join(staticIcons, '128x128@2x.png'), png[256])

// A Mac icon set: "icns", its length, then typed PNG entries (type, length including the 8-byte header, data).
const icnsTypes = [['icp4', 16], ['icp5', 32], ['ic11', 32], ['icp6', 64], ['ic12', 64], ['ic07', 128], ['ic08', 256],
  ['ic13', 256], ['ic09', 512], ['ic14', 512], ['ic10', 1024]]
const entries = icnsTypes.map(([type, size]) => {
  const header = Buffer.alloc(8)
  header.write(type, 0, 'ascii')
  header.writeUInt32BE(png[size].length + 8, 4)
  return Buffer.concat([header, png[size]])
})
const icnsHeader = Buffer.alloc(8)
icnsHeader.write('icns', 0, 'ascii')
icnsHeader.writeUInt32BE(8 + entries.reduce((n, e) => n + e.length, 0), 4)
fs.writeFileSync(path.join(root, 'host/icons/icon.icns'), Buffer.concat([icnsHeader, ...entries]))

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-icons-'))
const icoSizes = [16, 32, 48, 64, 128, 256]
for (const size of icoSizes) fs.writeFileSync(path.join(scratch, `${size}.png`), png[size])
execFileSync('convert', [...icoSizes.map((s) => path.join(scratch, `${s}.png`)), path.join(root, 'host/icons/icon.ico')])
fs.rmSync(scratch, { recursive: true, force: true })
console.log('icons written: static/icons/*.png, host/icons/icon.icns, host/icons/icon.ico')
