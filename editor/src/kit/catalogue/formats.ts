import { currentLanguage } from './index'

// Numbers, dates and ages follow the interface language through the platform's formatters, so "vor 3 Stunden",
// "1,5" and "3 janv." need no catalogue entries. Formatters are cached: lists format one value per row.

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
const WEEK = 7 * DAY

const cache = new Map<string, Intl.NumberFormat | Intl.DateTimeFormat | Intl.RelativeTimeFormat>()

function cached<T extends Intl.NumberFormat | Intl.DateTimeFormat | Intl.RelativeTimeFormat>(
  kind: string,
  locale: string,
  options: object,
  make: () => T,
): T {
  const key = `${kind}|${locale}|${JSON.stringify(options)}`
  let formatter = cache.get(key)
  if (!formatter) cache.set(key, (formatter = make()))
  return formatter as T
}

/** A decimal with exactly `fractionDigits` digits after the language's decimal separator. */
export function formatDecimal(value: number, fractionDigits: number, locale: string = currentLanguage()): string {
  const options = { minimumFractionDigits: fractionDigits, maximumFractionDigits: fractionDigits }
  return cached('number', locale, options, () => new Intl.NumberFormat(locale, options)).format(value)
}

/** A calendar day, e.g. "3 Jan 2026" or "3. Jan. 2026"; `moment` is epoch milliseconds or an ISO date. */
export function formatDate(
  moment: number | string,
  options: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short', year: 'numeric' },
  locale: string = currentLanguage(),
): string {
  const date = new Date(moment)
  if (Number.isNaN(date.getTime())) return String(moment)
  return cached('date', locale, options, () => new Intl.DateTimeFormat(locale, options)).format(date)
}

export interface AgeStyle {
  /** How long the unit words are: "3 hours ago" (long) or "3 hr. ago" (short). */
  words: 'long' | 'short'
  /** How a moment older than a week is shown. */
  date: Intl.DateTimeFormatOptions
}

/**
 * How long ago `moment` was: null under a minute (each view has its own words for "just now"), then minutes,
 * hours and days ("yesterday" where the language has a word for it) for a week, then the date.
 */
export function formatAge(moment: number, now: number, style: AgeStyle, locale: string = currentLanguage()): string | null {
  const elapsed = Math.max(0, now - moment)
  if (elapsed < MINUTE) return null
  if (elapsed >= WEEK) return formatDate(moment, style.date, locale)
  const options: Intl.RelativeTimeFormatOptions = { style: style.words, numeric: 'auto' }
  const relative = cached('relative', locale, options, () => new Intl.RelativeTimeFormat(locale, options))
  if (elapsed < HOUR) return relative.format(-Math.floor(elapsed / MINUTE), 'minute')
  if (elapsed < DAY) return relative.format(-Math.floor(elapsed / HOUR), 'hour')
  return relative.format(-Math.floor(elapsed / DAY), 'day')
}
