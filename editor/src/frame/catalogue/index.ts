import { createI18n } from 'vue-i18n'

type Messages = { [key: string]: string | Messages }

// One JSON file per area of the editor (en/hub.json holds the `hub.*` keys, and so on), so that
// areas grow their texts without touching each other's files.
function loadLanguage(files: Record<string, unknown>): Messages {
  const messages: Messages = {}
  for (const [file, mod] of Object.entries(files)) {
    const area = file.replace(/^.*\/([^/]+)\.json$/, '$1')
    messages[area] = ((mod as { default?: Messages }).default ?? mod) as Messages
  }
  return messages
}

export const englishMessages = loadLanguage(import.meta.glob('./en/*.json', { eager: true }))

// English is both the source catalogue and the fallback: a key missing in another language shows the
// English text, and a key missing everywhere shows the key itself so the gap is visible, not blank.
export const i18n = createI18n({
  legacy: false,
  locale: 'en',
  fallbackLocale: 'en',
  messages: { en: englishMessages },
  missingWarn: false,
  fallbackWarn: false,
})

export const t = i18n.global.t
