#!/usr/bin/env node
// Packs every folder of splash-screens/ into static/splash-screens/<folder>.zip, the built-in splash
// archives the editor serves and the build injects into games. Entries are sorted and dated to a
// fixed day, so packing unchanged sources gives byte-identical archives.
//   node scripts/pack-splash-screens.mjs          write the archives
//   node scripts/pack-splash-screens.mjs --check  exit 1 when an archive is out of date
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import JSZip from 'jszip'

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..')
const sourceDir = path.join(root, 'splash-screens')
const outDir = path.join(root, 'static', 'splash-screens')
const FIXED_DATE = new Date(Date.UTC(2024, 0, 1))

function listFiles(dir, prefix = '') {
  const out = []
  for (const d of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    if (d.name.startsWith('.')) continue
    const rel = prefix ? `${prefix}/${d.name}` : d.name
    if (d.isDirectory()) out.push(...listFiles(path.join(dir, d.name), rel))
    else if (d.isFile()) out.push(rel)
  }
  return out
}

export async function packSplash(folder) {
  const zip = new JSZip()
  for (const rel of listFiles(folder)) zip.file(rel, fs.readFileSync(path.join(folder, rel)), { date: FIXED_DATE, createFolders: false })
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE', compressionOptions: { level: 9 } })
}

const check = process.argv.includes('--check')
let stale = 0
fs.mkdirSync(outDir, { recursive: true })
for (const d of fs.readdirSync(sourceDir, { withFileTypes: true })) {
  if (!d.isDirectory()) continue
  const bytes = await packSplash(path.join(sourceDir, d.name))
  const target = path.join(outDir, `${d.name}.zip`)
  const current = fs.existsSync(target) ? fs.readFileSync(target) : null
  if (current && current.equals(bytes)) continue
  if (check) {
    console.error(`${path.relative(root, target)} is out of date: run node scripts/pack-splash-screens.mjs`)
    stale++
  } else {
    fs.writeFileSync(target, bytes)
    console.log(`wrote ${path.relative(root, target)} (${bytes.length} bytes)`)
  }
}
process.exit(stale ? 1 : 0)
