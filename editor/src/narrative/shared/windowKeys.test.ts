// @vitest-environment happy-dom
import { expect, test } from 'vitest'
import { isTextField, shortcutOf } from './windowKeys'

test.each([
  [{ key: 's', ctrlKey: true }, 'save'],
  [{ key: 'S', metaKey: true }, 'save'],
  [{ key: 'z', ctrlKey: true }, 'undo'],
  [{ key: 'Z', metaKey: true, shiftKey: true }, 'redo'],
  [{ key: 'z' }, null],
  [{ key: 'z', ctrlKey: true, altKey: true }, null],
  [{ key: 's', ctrlKey: true, shiftKey: true }, null],
])('%j asks for %s', (keys, action) => {
  expect(shortcutOf({ ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...keys })).toBe(action)
})

test('text inputs, text areas and editable elements keep undo to themselves; buttons do not', () => {
  const make = (html: string) => {
    const host = document.createElement('div')
    host.innerHTML = html
    return host.firstElementChild!
  }
  expect(isTextField(make('<input type="text">'))).toBe(true)
  expect(isTextField(make('<input type="number">'))).toBe(true)
  expect(isTextField(make('<textarea></textarea>'))).toBe(true)
  expect(isTextField(make('<div class="cm-editor"><span>x</span></div>').firstElementChild)).toBe(true)
  expect(isTextField(make('<input type="checkbox">'))).toBe(false)
  expect(isTextField(make('<button>b</button>'))).toBe(false)
  expect(isTextField(null)).toBe(false)
})
