// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import { i18n } from '../catalogue'
import SupportReminder from './SupportReminder.vue'
import { REMINDER_INTERVAL_MS, takeSupportReminderTurn } from './supportReminder'
import { showSupportReminder, supportReminderVisible } from './supportReminderState'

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

afterEach(() => {
  vi.useRealTimers()
  supportReminderVisible.value = false
})

test('the reminder cannot be closed for its first 10 seconds, counting down on the button', async () => {
  vi.useFakeTimers()
  const wrapper = mount(SupportReminder, { global: { plugins: [i18n] }, attachTo: document.body })
  showSupportReminder()
  await nextTick()
  const close = () => wrapper.findAll('button').find((b) => b.text().startsWith('Close'))!
  expect(wrapper.text()).toContain('Enjoying Project Zarvok?')
  expect(close().text()).toBe('Close (10)')
  expect(close().attributes('disabled')).toBeDefined()

  await close().trigger('click')
  expect(supportReminderVisible.value).toBe(true)

  vi.advanceTimersByTime(9_000)
  await nextTick()
  expect(close().text()).toBe('Close (1)')
  vi.advanceTimersByTime(1_000)
  await nextTick()
  expect(close().text()).toBe('Close')
  await close().trigger('click')
  expect(supportReminderVisible.value).toBe(false)
  wrapper.unmount()
})
