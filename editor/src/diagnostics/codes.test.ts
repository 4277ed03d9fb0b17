import { describe, expect, test } from 'vitest'
import { i18n, LANGUAGES } from '@/kit/catalogue'
import { DIAGNOSTIC_CODES } from './codes'

const files = import.meta.glob<Record<string, { message?: string; explanation?: string }>>('../kit/catalogue/*/diagnostics.json', {
  eager: true,
  import: 'default',
})

describe('the diagnostics catalogue', () => {
  const codes = Object.keys(DIAGNOSTIC_CODES)

  test('codes are ZV and four digits, their first digit the family, and rules are unique', () => {
    for (const code of codes) expect(code).toMatch(/^ZV[1-4]\d{3}$/)
    const rules = codes.map((c) => DIAGNOSTIC_CODES[c as keyof typeof DIAGNOSTIC_CODES].rule)
    expect(new Set(rules).size).toBe(rules.length)
  })

  test.each(LANGUAGES.map((l) => [l.code]))('every code has a message and an explanation with an example in %s', (lang) => {
    const file = files[`../kit/catalogue/${lang}/diagnostics.json`]
    expect(file, `${lang}/diagnostics.json`).toBeDefined()
    expect(Object.keys(file).sort()).toEqual([...codes].sort())
    for (const code of codes) {
      expect(file[code].message?.trim(), `${lang} ${code}`).toBeTruthy()
      // the explanation ends with an example of the fix, on a line of its own
      expect(file[code].explanation, `${lang} ${code}`).toMatch(/\n\S[^\n]*[:：]/)
    }
  })

  test('messages render with their values and literal braces in every language', () => {
    const { t, locale } = i18n.global as unknown as { t: (k: string, a?: object) => string; locale: { value: string } }
    const before = locale.value
    try {
      for (const { code: lang } of LANGUAGES) {
        locale.value = lang
        expect(t('diagnostics.ZV1001.message', { dropped: 'rest' })).toContain('rest')
        expect(t('diagnostics.ZV1001.explanation')).toContain('{print($name)}')
        expect(t('diagnostics.ZV2001.message', { target: 'hall' })).toContain('hall')
      }
    } finally {
      locale.value = before
    }
  })
})
