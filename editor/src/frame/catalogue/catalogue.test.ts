import { describe, expect, test } from 'vitest'
import { i18n, englishMessages } from './index'

describe('message catalogue', () => {
  test('each area file becomes the first segment of its keys', () => {
    expect(englishMessages.app).toMatchObject({ name: 'Project Zarvok' })
    expect(i18n.global.t('app.name')).toBe('Project Zarvok')
  })

  test('a key missing in the chosen language falls back to English, then to the key itself', () => {
    const global = i18n.global as unknown as { setLocaleMessage(l: string, m: object): void; locale: { value: string } }
    global.setLocaleMessage('de', { app: {} })
    global.locale.value = 'de'
    try {
      expect(i18n.global.t('app.name')).toBe('Project Zarvok')
      expect(i18n.global.t('app.noSuchKey')).toBe('app.noSuchKey')
    } finally {
      global.locale.value = 'en'
    }
  })
})
