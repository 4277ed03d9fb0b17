// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '@/kit/catalogue'
import TagChips from './TagChips.vue'

function chips(initial: string[]) {
  const model = { value: [...initial] }
  const wrapper = mount(TagChips, {
    props: { modelValue: model.value, 'onUpdate:modelValue': (v: string[]) => wrapper.setProps({ modelValue: (model.value = v) }) },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return { wrapper, model }
}

describe('tag chips', () => {
  test.each([
    ['Enter', '  Main  Cast ', ['old', 'main_cast']],
    ['Tab', 'Villain', ['old', 'villain']],
    ['Enter', 'OLD', ['old']],
    ['Enter', '   ', ['old']],
    ['Escape', 'dropped', ['old']],
  ])('%s after typing %j leaves the tags %j', async (key, typed, tags) => {
    const { wrapper, model } = chips(['old'])
    await wrapper.get('[data-test=tag-add]').trigger('click')
    const field = wrapper.get('[data-test=tag-field]')
    await field.setValue(typed)
    await field.trigger('keydown', { key })
    expect(model.value).toEqual(tags)
    expect(wrapper.find('[data-test=tag-field]').exists()).toBe(false)
    wrapper.unmount()
  })

  test('leaving the field adds the tag once, and the field is limited to 30 characters', async () => {
    const { wrapper, model } = chips([])
    await wrapper.get('[data-test=tag-add]').trigger('click')
    const field = wrapper.get('[data-test=tag-field]')
    expect(field.attributes('maxlength')).toBe('30')
    await field.setValue('Hero')
    await field.trigger('keydown', { key: 'Enter' })
    await field.trigger('blur')
    expect(model.value).toEqual(['hero'])
    wrapper.unmount()
  })
})
