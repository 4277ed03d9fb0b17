// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { i18n } from '@/kit/catalogue'

const frame = vi.hoisted(() => ({ framed: false }))
vi.mock('@/kit/config/environment', () => ({ isInsideGameHostingFrame: () => frame.framed }))

import EditorPreferences from './EditorPreferences.vue'

function mountPanel() {
  return mount(EditorPreferences, { global: { plugins: [i18n] } })
}

const choice = (wrapper: ReturnType<typeof mountPanel>, label: string) => wrapper.findAll('[role=radio]').find((b) => b.text() === label)!

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})
afterEach(() => {
  frame.framed = false
})

describe('game preview window mode', () => {
  test('a choice is stored at once', async () => {
    const wrapper = mountPanel()
    expect(choice(wrapper, 'Popped Out').attributes('aria-checked')).toBe('true')
    await choice(wrapper, 'Embedded').trigger('click')
    expect(localStorage.getItem('app_settings_gamePreview_mode')).toBe('"embedded"')
    expect(choice(wrapper, 'Embedded').attributes('aria-checked')).toBe('true')
    expect(wrapper.find('[data-test=framed-hint]').exists()).toBe(false)
  })

  test('inside the game-hosting frame the choices are disabled and Embedded shows as chosen', () => {
    frame.framed = true
    localStorage.setItem('app_settings_gamePreview_mode', '"popup"')
    const wrapper = mountPanel()
    expect(choice(wrapper, 'Embedded').attributes('aria-checked')).toBe('true')
    expect(choice(wrapper, 'Popped Out').attributes('aria-checked')).toBe('false')
    expect(wrapper.findAll('[role=radio]').every((b) => b.attributes('disabled') !== undefined)).toBe(true)
    expect(wrapper.get('[data-test=framed-hint]').text()).toContain('always runs embedded')
    // The stored choice is left as it was for when the editor runs outside the frame again.
    expect(localStorage.getItem('app_settings_gamePreview_mode')).toBe('"popup"')
  })
})

test('the switches store their settings at once', async () => {
  const wrapper = mountPanel()
  const switches = wrapper.findAll('input[role=switch]')
  expect(switches.map((s) => (s.element as HTMLInputElement).checked)).toEqual([false, true, false])
  await switches[0].setValue(true)
  await switches[1].setValue(false)
  await switches[2].setValue(true)
  expect(['chapterEditor_showZoom', 'chapterEditor_showMinimap', 'fileManager_showRootButton'].map((k) => localStorage.getItem('app_settings_' + k))).toEqual([
    'true',
    'false',
    'true',
  ])
})
