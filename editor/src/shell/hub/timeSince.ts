import { t } from '@/kit/catalogue'

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR

/** "Just now", "5m ago", "3h ago", "2d ago", or the date in the user's locale after a week. */
export function timeSince(moment: number, now: number = Date.now(), locale?: string): string {
  const elapsed = Math.max(0, now - moment)
  if (elapsed < MINUTE) return t('hub.time.justNow')
  if (elapsed < HOUR) return t('hub.time.minutesAgo', { n: Math.floor(elapsed / MINUTE) })
  if (elapsed < DAY) return t('hub.time.hoursAgo', { n: Math.floor(elapsed / HOUR) })
  if (elapsed < 7 * DAY) return t('hub.time.daysAgo', { n: Math.floor(elapsed / DAY) })
  return new Date(moment).toLocaleDateString(locale, { day: 'numeric', month: 'short', year: 'numeric' })
}
