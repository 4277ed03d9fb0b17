import { describe, expect, test } from 'vitest'
import { englishMessages, t } from '@/kit/catalogue'

const AREAS = ['charactersManager', 'stylesManager', 'fontsManager', 'variableManager', 'storyEditor', 'nodeEditor']

function leafKeys(tree: unknown, prefix: string): string[] {
  if (typeof tree === 'string') return [prefix]
  return Object.entries(tree as Record<string, unknown>).flatMap(([k, v]) => leafKeys(v, `${prefix}.${k}`))
}

describe('catalogue texts of the narrative windows', () => {
  test('every message compiles and renders as text, never as its own key', () => {
    for (const area of AREAS) {
      for (const key of leafKeys(englishMessages[area], area)) {
        const out = t(key, { n: 2, name: 'X', key: 'k', query: 'q', status: 404, url: 'u', family: 'F', message: 'm', selector: ':hover', error: 'e' }, 2)
        expect(out, key).not.toBe(key)
      }
    }
  })

  test.each([
    ['stylesManager.count', 1, '1 style'],
    ['stylesManager.count', 3, '3 styles'],
    ['variableManager.count', 1, '1 variable'],
    ['variableManager.count', 0, '0 variables'],
    ['storyEditor.brokenLink', 1, '1 broken link'],
    ['storyEditor.brokenLink', 2, '2 broken links'],
  ])('%s with %i reads %j', (key, n, text) => {
    expect(t(key, { n }, n)).toBe(text)
  })

  test('texts with literal braces keep them', () => {
    expect(t('stylesManager.form.animationHintExample')).toBe('from { opacity:0 } to { opacity:1 }')
    expect(t('variableManager.form.objectPlaceholder')).toBe('Enter JSON object, e.g. {"name": "John", "age": 30}')
    expect(t('charactersManager.newVariantProperty', { name: 'happy' })).toBe('New Property for "happy"')
    expect(t('fontsManager.noMatch', { query: 'zz' })).toBe('No fonts match "zz"')
    expect(t('stylesManager.form.keyHintExample', { key: 'strong' })).toBe('<strong>text</strong>')
    expect(t('nodeEditor.reference.entries.characterVariant')).toBe("Change the active character's variant")
    expect(t('nodeEditor.reference.entries.if')).toBe('Show content only if the condition is true. Supports ==  !=  <  >  <=  >=')
    expect(t('nodeEditor.awaitClickClear')).toBe('Await click & clear')
  })
})
