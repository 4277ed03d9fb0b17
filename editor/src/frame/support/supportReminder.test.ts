// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest'
import { REMINDER_INTERVAL_MS, takeSupportReminderTurn } from './supportReminder'

beforeEach(() => localStorage.clear())

test('never on the first start; again only once three hours have passed since the last showing', () => {
  const t0 = 1_700_000_000_000
  expect(takeSupportReminderTurn(t0)).toBe(false)
  expect(localStorage.getItem('app_settings_nagScreen_lastShownAt')).toBe(String(t0))
  expect(takeSupportReminderTurn(t0 + REMINDER_INTERVAL_MS - 1)).toBe(false)
  expect(takeSupportReminderTurn(t0 + REMINDER_INTERVAL_MS)).toBe(true)
  expect(takeSupportReminderTurn(t0 + REMINDER_INTERVAL_MS + 60_000)).toBe(false)
  expect(takeSupportReminderTurn(t0 + 2 * REMINDER_INTERVAL_MS)).toBe(true)
})

test('an unreadable record starts the clock again instead of blocking the reminder for good', () => {
  for (const stored of ['"yesterday"', 'not json']) {
    localStorage.setItem('app_settings_nagScreen_lastShownAt', stored)
    expect(takeSupportReminderTurn(5)).toBe(false)
    expect(takeSupportReminderTurn(5 + REMINDER_INTERVAL_MS)).toBe(true)
  }
})
