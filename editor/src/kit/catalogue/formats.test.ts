import { afterEach, describe, expect, test } from 'vitest'
import { setLanguage } from './index'
import { formatAge, formatDate, formatDecimal, type AgeStyle } from './formats'

const MINUTE = 60_000
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
const now = Date.UTC(2026, 4, 20, 12)
const long: AgeStyle = { words: 'long', date: { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' } }
const short: AgeStyle = { words: 'short', date: { day: 'numeric', month: 'short', timeZone: 'UTC' } }

afterEach(() => setLanguage('en'))

describe('formats follow the language', () => {
  test.each([
    ['en', 5 * MINUTE, '5 minutes ago', long],
    ['de', 5 * MINUTE, 'vor 5 Minuten', long],
    ['fr', 5 * MINUTE, 'il y a 5 minutes', long],
    ['de', 3 * HOUR, 'vor 3 Std.', short],
    ['fr', 3 * HOUR, 'il y a 3\u00a0h', short],
    ['en', DAY, 'yesterday', long],
    ['de', DAY, 'gestern', long],
    ['en', 6 * DAY, '6 days ago', long],
    ['de', 7 * DAY, '13. Mai 2026', long],
    ['fr', 7 * DAY, '13 mai', short],
    ['en', 7 * DAY, 'May 13, 2026', long],
  ])('%s: %i ms ago reads %j', (language, elapsed, text, style) => {
    expect(formatAge(now - elapsed, now, style, language)).toBe(text)
  })

  test('under a minute, and for moments ahead of the clock, the view words "just now" itself', () => {
    expect(formatAge(now - 59_999, now, long, 'de')).toBeNull()
    expect(formatAge(now + HOUR, now, long, 'de')).toBeNull()
  })

  test.each([
    ['en', 1.5, 1, '1.5'],
    ['de', 1.5, 1, '1,5'],
    ['fr', 1234.5, 2, '1\u202f234,50'],
    ['de', 1234.5, 0, '1.235'],
  ])('%s: %d with %i decimals reads %j', (language, value, digits, text) => {
    expect(formatDecimal(value, digits, language)).toBe(text)
  })

  test('without a language given, the interface language is used, and switching it changes the next text', () => {
    expect(formatDecimal(2.25, 2)).toBe('2.25')
    setLanguage('de')
    expect(formatDecimal(2.25, 2)).toBe('2,25')
    expect(formatDate('2026-01-03', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' })).toBe('3. Januar 2026')
  })

  test('a date that cannot be read is shown as it was given', () => {
    expect(formatDate('soon')).toBe('soon')
  })
})
