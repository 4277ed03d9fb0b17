import { createI18n } from 'vue-i18n'
import { readAppSetting, writeAppSetting } from '../settings/appSettings'

type Messages = { [key: string]: string | Messages }

/** The interface languages, in the order the language selector lists them. */
export const LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'fr', name: 'Français' },
  { code: 'de', name: 'Deutsch' },
  { code: 'es', name: 'Español' },
  { code: 'ja', name: '日本語' },
  { code: 'zh', name: '中文' },
  { code: 'ga', name: 'Gaeilge' },
  { code: 'mi', name: 'Te Reo Māori' },
  { code: 'tr', name: 'Türkçe' },
] as const

// One folder per language and one JSON file per area of the editor inside it (en/hub.json holds the
// `hub.*` keys, and so on), so that areas grow their texts without touching each other's files.
function loadLanguages(files: Record<string, unknown>): Record<string, Messages> {
  const languages: Record<string, Messages> = {}
  for (const [file, mod] of Object.entries(files)) {
    const match = /\/([^/]+)\/([^/]+)\.json$/.exec(file)
    if (!match) continue
    const [, language, area] = match
    languages[language] ??= {}
    languages[language][area] = ((mod as { default?: Messages }).default ?? mod) as Messages
  }
  return languages
}

const allMessages = loadLanguages(import.meta.glob('./*/*.json', { eager: true }))
export const englishMessages: Messages = allMessages.en ?? {}

// English is both the source catalogue and the fallback: a key missing in another language shows the
// English text, and a key missing everywhere shows the key itself so the gap is visible, not blank.
export const i18n = createI18n({
  legacy: false,
  locale: 'en',
  fallbackLocale: 'en',
  messages: allMessages,
  missingWarn: false,
  fallbackWarn: false,
})

export const t = i18n.global.t

function isKnownLanguage(code: unknown): code is string {
  return typeof code === 'string' && LANGUAGES.some((l) => l.code === code)
}

function switchTo(code: string): void {
  ;(i18n.global.locale as unknown as { value: string }).value = code
  if (typeof document !== 'undefined') document.documentElement.lang = code
}

/** Switches the whole interface at once and remembers the choice. */
export function setLanguage(code: string): void {
  if (!isKnownLanguage(code)) return
  switchTo(code)
  writeAppSetting('language', code)
}

/** At start: the stored language, or English. */
export function restoreLanguage(): void {
  const stored = readAppSetting<unknown>('language', 'en')
  switchTo(isKnownLanguage(stored) ? stored : 'en')
}

export function currentLanguage(): string {
  return (i18n.global.locale as unknown as { value: string }).value
}
