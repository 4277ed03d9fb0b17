import { t } from '@/kit/catalogue'
import { formatAge, type AgeStyle } from '@/kit/catalogue/formats'

const CARD_AGE: AgeStyle = { words: 'long', date: { day: 'numeric', month: 'short', year: 'numeric' } }

/** "Just now", "5 minutes ago", "yesterday", "2 days ago", then the date, in the interface language. */
export function timeSince(moment: number, now: number = Date.now(), locale?: string): string {
  return formatAge(moment, now, CARD_AGE, locale) ?? t('hub.time.justNow')
}
