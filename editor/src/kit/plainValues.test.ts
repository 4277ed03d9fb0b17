import { describe, expect, test } from 'vitest'
import { describeValue, isPlainObject, jsonCopy } from './plainValues'

describe('plain values', () => {
  test.each([
    [{}, true, 'an object'],
    [Object.create(null), true, 'an object'],
    [[], false, 'a list'],
    [null, false, 'null'],
    [undefined, false, 'undefined'],
    ['{}', false, 'text'],
    [0, false, 'a number'],
    [false, false, 'false'],
  ])('%j: plain object %s, described as %j', (value, plain, words) => {
    expect(isPlainObject(value)).toBe(plain)
    expect(describeValue(value)).toBe(words)
  })

  test('a JSON copy shares nothing with the original', () => {
    const original = { a: [{ b: 1 }] }
    const copy = jsonCopy(original)
    copy.a[0].b = 2
    expect(original.a[0].b).toBe(1)
    expect(jsonCopy(undefined)).toBeUndefined()
  })
})
