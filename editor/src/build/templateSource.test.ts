import { describe, expect, test } from 'vitest'
import fs from 'node:fs'
import { loadTemplate } from './templateSource'
import { RUNTIME_TEMPLATES } from './runtimeTemplates'
import { composeDoravizo, DORAVIZO_PARTS, DORAVIZO_SCRIPT } from '../narrative/doravizoScript'

/** Module specifiers a file imports or re-exports from. */
function importsOf(code: string): string[] {
  const found = new Set<string>()
  for (const m of code.matchAll(/(?:^|[;\s}])(?:import|export)\s[^'"`;]*?from\s*['"]([^'"]+)['"]/g)) found.add(m[1])
  for (const m of code.matchAll(/(?:^|[;\s])import\s*['"]([^'"]+)['"]/g)) found.add(m[1])
  for (const m of code.matchAll(/\bimport\(\s*['"]([^'"]+)['"]\s*\)/g)) found.add(m[1])
  return [...found].sort()
}

describe('library files copied into 3D and Spine games', () => {
  test('three.js is pinned where three.module.js still stands alone', () => {
    const pkg = JSON.parse(fs.readFileSync('package.json', 'utf8'))
    expect(pkg.dependencies.three).toBe('0.170.0')
    expect(JSON.parse(fs.readFileSync('node_modules/three/package.json', 'utf8')).version).toBe('0.170.0')
  })

  test('resolve, under the game import map, to files the game folder holds', async () => {
    const inGame: Record<string, string> = {}
    // the libraries, and the runtime's own modules that import them
    for (const f of RUNTIME_TEMPLATES) if (f.esModule) inGame[f.template] = f.output
    const resolvable = (from: string, spec: string): string | null => {
      if (spec === 'three') return 'vendor/three/three.module.js'
      if (spec.startsWith('three/addons/')) return `vendor/three/examples/jsm/${spec.slice('three/addons/'.length)}`
      if (spec === '@esotericsoftware/spine-player') return 'vendor/spine/spine-player.js'
      if (spec.startsWith('.')) return new URL(spec, `http://game/${from}`).pathname.slice(1)
      return null
    }
    const outputs = new Set(Object.values(inGame))
    for (const [template, output] of Object.entries(inGame)) {
      const code = await loadTemplate(template)
      expect(code, template).toBeTypeOf('string')
      if (RUNTIME_TEMPLATES.find((f) => f.template === template)!.vendor) expect(code!.length, template).toBeGreaterThan(1000)
      for (const spec of importsOf(code!)) expect(outputs.has(resolvable(output, spec) ?? ''), `${template} imports ${spec}`).toBe(true)
    }
    expect(importsOf((await loadTemplate('three.module.js'))!)).toEqual([])
    expect(importsOf((await loadTemplate('spine-player.mjs'))!)).toEqual([])
    expect(importsOf((await loadTemplate('GLTFLoader.js'))!)).toEqual(['../utils/BufferGeometryUtils.js', 'three'])
  })

  test('runtime templates load as the exact text of their files below build-templates/', async () => {
    const onDisk = (name: string): string | null => {
      const walk = (dir: string): string | null => {
        for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
          if (e.isDirectory() && !['testing', 'test-support'].includes(e.name)) {
            const found = walk(`${dir}/${e.name}`)
            if (found) return found
          } else if (e.name === name) return fs.readFileSync(`${dir}/${e.name}`, 'utf8')
        }
        return null
      }
      return walk('build-templates')
    }
    let checked = 0
    for (const t of RUNTIME_TEMPLATES) {
      if (t.vendor) continue
      // doravizo.js is the one template made of two files
      const text =
        t.template === DORAVIZO_SCRIPT ? composeDoravizo(...(DORAVIZO_PARTS.map((p) => onDisk(p)!) as [string, string])) : onDisk(t.template)
      expect(await loadTemplate(t.template), t.template).toBe(text)
      if (text !== null) checked++
    }
    expect(checked).toBeGreaterThanOrEqual(11)
  })

  test('an unknown template name gives null', async () => {
    expect(await loadTemplate('nothing-here.js')).toBeNull()
  })
})
