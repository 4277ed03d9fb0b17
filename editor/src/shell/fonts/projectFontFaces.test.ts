// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, expect, test } from 'vitest'
import { nextTick } from 'vue'
import { INSTALLED_FACES_ID, installProjectFonts, isFontRegistered, watchProjectFonts } from './projectFontFaces'
import { useFileIndexStore, type ProjectFont } from '@/project/fileIndexStore'

const font = (family: string, url = `blob:${family}`): ProjectFont => ({ family, path: `assets/fonts/${family}.ttf`, url })

/** The families and URLs of the rules in the page's project style element, in order. */
function rules(): [string, string][] {
  const text = document.getElementById(INSTALLED_FACES_ID)?.textContent ?? ''
  return [...text.matchAll(/font-family: "([^"]*)"; src: url\("([^"]*)"\)/g)].map((m) => [m[1], m[2]])
}

beforeEach(() => setActivePinia(createPinia()))
afterEach(() => {
  installProjectFonts([])
})

test('the page follows the list: added, replaced, dropped, and no style element when empty', () => {
  const steps: [ProjectFont[], [string, string][]][] = [
    [[font('Lora'), font('Mulish')], [['Lora', 'blob:Lora'], ['Mulish', 'blob:Mulish']]],
    [[font('Lora', 'blob:new'), font('Mulish')], [['Lora', 'blob:new'], ['Mulish', 'blob:Mulish']]],
    [[font('Mulish')], [['Mulish', 'blob:Mulish']]],
    [[], []],
  ]
  for (const [fonts, expected] of steps) {
    installProjectFonts(fonts)
    expect(rules()).toEqual(expected)
  }
  expect(document.getElementById(INSTALLED_FACES_ID)).toBeNull()
  expect(isFontRegistered('Mulish')).toBe(false)
})

test('family names are written as CSS strings, so a hostile name cannot end the rule', () => {
  installProjectFonts([font('A"; } body { color: red } @font-face { font-family: "B')])
  const sheet = document.getElementById(INSTALLED_FACES_ID)!.textContent!
  const outsideStrings = sheet.replace(/"(?:[^"\\\n]|\\.)*"/g, '""')
  expect(outsideStrings).toBe('@font-face { font-family: ""; src: url(""); font-display: swap; }\n')
  expect(isFontRegistered('A"; } body { color: red } @font-face { font-family: "B')).toBe(true)
})

test('a family the page knows from elsewhere is left alone, one of its own is kept when its URL changes', () => {
  const pageFaces = [{ family: '"Viewer Font"' }]
  Object.defineProperty(document, 'fonts', { configurable: true, value: { forEach: (f: (face: { family: string }) => void) => pageFaces.forEach(f) } })
  installProjectFonts([font('Viewer Font'), font('Lora')])
  expect(rules()).toEqual([['Lora', 'blob:Lora']])
  // The page's font set lists the faces of the project's own rules too.
  pageFaces.push({ family: 'Lora' })
  installProjectFonts([font('Lora', 'blob:moved')])
  expect(rules()).toEqual([['Lora', 'blob:moved']])
  delete (document as { fonts?: unknown }).fonts
})

test('set up at start-up, the page follows the file index store', async () => {
  const pinia = createPinia()
  setActivePinia(pinia)
  const index = useFileIndexStore(pinia)
  index.projectFonts = [font('Lora')]
  const stopWatching = watchProjectFonts(pinia)
  expect(rules()).toEqual([['Lora', 'blob:Lora']])
  index.projectFonts = [font('Lora'), font('Serif')]
  await nextTick()
  expect(rules().map(([family]) => family)).toEqual(['Lora', 'Serif'])
  index.projectFonts = []
  await nextTick()
  expect(document.getElementById(INSTALLED_FACES_ID)).toBeNull()
  stopWatching()
})
