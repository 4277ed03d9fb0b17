import { expect, test } from 'vitest'
import { fontFaceOfBaseName, groupInstalledFonts, installedFontFamilies, type FontFileMeta } from './fontFiles'

test.each([
  ['Lora-700italic', 700, true],
  ['Lora-700Italic', 700, true],
  ['Mulish-400', 400, false],
  ['NovaMono', 400, false],
  ['Lora-italic', 400, false],
  ['Font-2-300', 300, false],
])('%s has weight %i, italic %s', (name, weight, italic) => {
  expect(fontFaceOfBaseName(name)).toEqual({ weight, italic })
})

const meta = (path: string, fontFamily?: string): FontFileMeta => {
  const parts = path.split('/')
  const file = parts.pop()!
  const dot = file.lastIndexOf('.')
  return { name: file.slice(0, dot), extension: file.slice(dot + 1), containingPath: parts, props: fontFamily ? { fontFamily } : {} }
}

test('font files are grouped by folder with their weights sorted numerically and italic marked', () => {
  const groups = groupInstalledFonts([
    meta('assets/fonts/Lora/Lora-700italic.woff2'),
    meta('assets/fonts/Lora/Lora-400.woff2'),
    meta('assets/fonts/Lora/Lora-1000.woff2'),
    meta('assets/fonts/Nova Mono/NovaMono.ttf', 'NovaMono'),
    meta('assets/fonts/Lora/Lora-400.css'),
    meta('assets/fonts/Lora/Lora-700.otf'),
    meta('assets/images/a.png'),
  ])
  expect(groups.map((g) => [g.folder, g.weights, g.family, g.files.length])).toEqual([
    ['Lora', '400, 700, 700i, 1000', 'Lora-700italic', 4],
    ['Nova Mono', '400', 'NovaMono', 1],
  ])
})

test('installed families are the files recorded family names, unique', () => {
  expect(installedFontFamilies([meta('a/X-400.ttf', 'X-400'), meta('b/X-400.ttf'), meta('a/Y.woff', 'Custom'), meta('a/z.txt')])).toEqual(['X-400', 'Custom'])
})

test('the built-in family list covers every category and filters by name and category', async () => {
  const { loadWebFontCatalogue, filterWebFonts, WEB_FONT_CATEGORIES } = await import('./webFontCatalogue')
  const all = await loadWebFontCatalogue()
  expect(all.length).toBeGreaterThan(1500)
  for (const c of WEB_FONT_CATEGORIES) expect(all.some((f) => f.category === c)).toBe(true)
  const mono = filterWebFonts(all, 'MONO', 'monospace')
  expect(mono.length).toBeGreaterThan(0)
  expect(mono.every((f) => f.category === 'monospace' && f.family.toLowerCase().includes('mono'))).toBe(true)
  expect(filterWebFonts(all, 'zzzz-no-such', 'all')).toEqual([])
})
