// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest'
import { currentLanguage, englishMessages, i18n, restoreLanguage, setLanguage } from './index'

type Global = { setLocaleMessage(l: string, m: object): void; mergeLocaleMessage(l: string, m: object): void }
const global = i18n.global as unknown as Global
const t = i18n.global.t

afterEach(() => {
  setLanguage('en')
  localStorage.clear()
})

describe('message catalogue', () => {
  test('each area file becomes the first segment of its keys', () => {
    expect(englishMessages.app).toMatchObject({ name: 'Project Zarvok' })
    expect(t('app.name')).toBe('Project Zarvok')
    expect(t('common.fieldRequired')).toBe('This field is required')
  })

  test('plural forms "a | b" pick by count and fill {n}', () => {
    global.mergeLocaleMessage('en', { zzTest: { broken: '{n} broken link | {n} broken links' } })
    expect(t('zzTest.broken', 1)).toBe('1 broken link')
    expect(t('zzTest.broken', 3)).toBe('3 broken links')
    expect(t('zzTest.broken', 0)).toBe('0 broken links')
  })

  test('named placeholders are filled from the call', () => {
    global.mergeLocaleMessage('en', { zzTest: { noMatch: 'No files match "{query}" in {name}' } })
    expect(t('zzTest.noMatch', { query: 'intro', name: 'assets' })).toBe('No files match "intro" in assets')
  })

  test('a key missing in the chosen language falls back to English, then to the key itself', () => {
    global.setLocaleMessage('de', { app: {}, common: { cancel: 'Abbrechen' } })
    setLanguage('de')
    expect(t('common.cancel')).toBe('Abbrechen')
    expect(t('app.name')).toBe('Project Zarvok')
    expect(t('app.noSuchKey')).toBe('app.noSuchKey')
  })

  test('the chosen language is stored and comes back at the next start; unknown codes are ignored', () => {
    setLanguage('de')
    expect(localStorage.getItem('app_settings_language')).toBe('"de"')
    ;(i18n.global.locale as unknown as { value: string }).value = 'en'
    restoreLanguage()
    expect(currentLanguage()).toBe('de')
    setLanguage('xx')
    expect(currentLanguage()).toBe('de')
  })
})
