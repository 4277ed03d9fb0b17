import { expect, test } from 'vitest'
import { lineCount, utf8Size } from './textStats'

test.each([
  ['', 1],
  ['one', 1],
  ['one\ntwo', 2],
  ['one\ntwo\n', 3],
  ['a\r\nb', 2],
])('%j has %d lines', (text, lines) => {
  expect(lineCount(text)).toBe(lines)
})

test('sizes count UTF-8 bytes, not characters', () => {
  expect(utf8Size('abc')).toBe(3)
  expect(utf8Size('é')).toBe(2)
  expect(utf8Size('日本')).toBe(6)
  expect(utf8Size('🙂')).toBe(4)
})
