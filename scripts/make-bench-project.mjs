#!/usr/bin/env node
// Generates the benchmark project: 150 pictures and 150 sounds (about 150 MB in all) with a start
// scene, every file flagged for the build. Pictures are random bytes, as incompressible as real
// PNG and JPEG data; sounds are 16-bit PCM tones with noise, which DEFLATE shrinks only partly.
// The content is seeded, so every run benchmarks the same bytes.
//   node scripts/make-bench-project.mjs <folder>
import fs from 'node:fs'
import path from 'node:path'

const folder = path.resolve(process.argv[2] ?? 'build/bench/project')
const PICTURES = 150
const SOUNDS = 150
const stamp = path.join(folder, '.bench-stamp')
const recipe = `v1 ${PICTURES} ${SOUNDS}`
if (fs.existsSync(stamp) && fs.readFileSync(stamp, 'utf8') === recipe) {
  console.log(`bench project ready: ${folder}`)
  process.exit(0)
}
fs.rmSync(folder, { recursive: true, force: true })

let seed = 0x2545f491
function random() {
  seed ^= seed << 13
  seed ^= seed >>> 17
  seed ^= seed << 5
  return (seed >>> 0) / 4294967296
}

function picture(size) {
  const bytes = new Uint8Array(size)
  for (let i = 0; i < size; i += 4) {
    const v = (random() * 4294967296) >>> 0
    bytes[i] = v & 255
    bytes[i + 1] = (v >>> 8) & 255
    bytes[i + 2] = (v >>> 16) & 255
    bytes[i + 3] = v >>> 24
  }
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])
  return bytes
}

function sound(samples) {
  const data = Buffer.alloc(44 + samples * 2)
  data.write('RIFF', 0)
  data.writeUInt32LE(36 + samples * 2, 4)
  data.write('WAVEfmt ', 8)
  data.writeUInt32LE(16, 16)
  data.writeUInt16LE(1, 20)
  data.writeUInt16LE(1, 22)
  data.writeUInt32LE(44100, 24)
  data.writeUInt32LE(88200, 28)
  data.writeUInt16LE(2, 32)
  data.writeUInt16LE(16, 34)
  data.write('data', 36)
  data.writeUInt32LE(samples * 2, 40)
  const pitch = 220 + random() * 660
  for (let i = 0; i < samples; i++) {
    const v = Math.sin((2 * Math.PI * pitch * i) / 44100) * 9000 + (random() - 0.5) * 3000
    data.writeInt16LE(Math.round(v), 44 + i * 2)
  }
  return data
}

const metas = {}
let total = 0
function add(rel, bytes) {
  const file = path.join(folder, ...rel.split('/'))
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, bytes)
  metas[`bench-${Object.keys(metas).length}`] = { path: rel, type: 'x', copyToBuild: true, props: {} }
  total += bytes.length
}

for (let i = 0; i < PICTURES; i++) add(`assets/images/Picture ${i}.png`, picture(350_000 + Math.floor(random() * 300_000)))
for (let i = 0; i < SOUNDS; i++) {
  const bus = ['sfx', 'music', 'ambient', 'voice'][i % 4]
  add(`assets/audio/${bus}/Sound ${i}.wav`, sound(220_000 + Math.floor(random() * 150_000)))
}
const scene = {
  version: 1,
  name: 'Start',
  description: '',
  refImage: { path: '' },
  root: {
    name: 'Start', id: '__root__', type: 'container', visible: true, userSelect: true, x: 0, y: 0, w: 1280, h: 720,
    rotation: 0, opacity: 1, zIndex: 0, props: { bgImage: 'assets/images/Picture 0.png' }, children: [],
  },
}
add('assets/scenes/Start.zvsc', JSON.stringify(scene, null, 2))
fs.writeFileSync(path.join(folder, 'project.json'), JSON.stringify({ name: 'Bench Game', 'build.startScene': 'Start' }, null, 2))
fs.writeFileSync(path.join(folder, 'styles.json'), '[]')
fs.writeFileSync(path.join(folder, 'file-metas.json'), JSON.stringify({ version: 1, assets: metas }, null, 2))
fs.writeFileSync(stamp, recipe)
console.log(`bench project: ${folder}, ${Object.keys(metas).length} files, ${(total / 1048576).toFixed(1)} MB`)
