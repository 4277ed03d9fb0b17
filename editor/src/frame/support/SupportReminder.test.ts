// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import { i18n } from '../catalogue'
import SupportReminder from './SupportReminder.vue'
import { showSupportReminder, supportReminderVisible } from './supportReminderState'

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
