// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { i18n } from '@/kit/catalogue'
import { contextMenuState } from '@/kit/widgets/contextMenu/contextMenuService'
import GamePreviewControls from './GamePreviewControls.vue'
import { useGamePreviewStore } from './gamePreviewStore'
import { provideGamePreview } from './useGamePreview'
import type { GamePreview } from './gamePreview'

const calls: string[] = []
const fake: GamePreview = {
  preview: async () => void calls.push('preview'),
  play: async () => void calls.push('play'),
  playFromStart: async () => void calls.push('playFromStart'),
  previewCurrent: async () => void calls.push('previewCurrent'),
  previewFromStart: async () => void calls.push('previewFromStart'),
}

beforeEach(() => {
  setActivePinia(createPinia())
  calls.length = 0
})
afterEach(() => provideGamePreview(null))

test('the play button and the preview menu run their flows straight from the click; both wait while a preview builds', async () => {
  provideGamePreview(fake)
  const wrapper = mount(GamePreviewControls, { global: { plugins: [i18n] } })
  const play = wrapper.get('[data-testid="play-button"]')
  expect(play.attributes('data-tooltip')).toBe('Play in editor')

  await play.trigger('click')
  expect(calls).toEqual(['playFromStart'])

  await wrapper.get('[data-testid="preview-options"]').trigger('click')
  const items = contextMenuState.current!.items
  expect(items.map((i) => i.label)).toEqual(['Preview Current', 'Preview from Start'])
  items[0].action!()
  items[1].action!()
  expect(calls).toEqual(['playFromStart', 'previewCurrent', 'previewFromStart'])

  useGamePreviewStore().isPlaying = true
  await nextTick()
  expect(play.text()).toBe('Building…')
  expect(play.attributes('data-tooltip')).toBe('Building…')
  expect(play.attributes('disabled')).toBeDefined()
  expect(wrapper.get('[data-testid="preview-options"]').attributes('disabled')).toBeDefined()
})

test('without an installed preview the controls are unavailable', () => {
  const wrapper = mount(GamePreviewControls, { global: { plugins: [i18n] } })
  expect(wrapper.get('[data-testid="play-button"]').attributes('disabled')).toBeDefined()
  expect(wrapper.classes()).toContain('unavailable')
})
