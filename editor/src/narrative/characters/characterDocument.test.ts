import { describe, expect, test } from 'vitest'
import {
  characterFromJson,
  characterMetaIsStale,
  characterToText,
  freshCharacter,
  normaliseCharacterKey,
  normaliseTag,
  readCharacterText,
} from './characterDocument'

describe('opening older character files', () => {
  test('emotes with a plain image path become a variant object written under variants', () => {
    const doc = characterFromJson({ key: 'hero', name: 'Hero', description: '', tags: [], emotes: { happy: 'assets/a.png' }, properties: {} })
    expect(doc.variants).toEqual({ happy: { image: 'assets/a.png', properties: {} } })
    const written = JSON.parse(characterToText(doc))
    expect(written.variants).toEqual({ happy: { image: 'assets/a.png', properties: {} } })
    expect('emotes' in written).toBe(false)
  })

  test('variants win over emotes when both are present', () => {
    const doc = characterFromJson({ variants: { sad: {} }, emotes: { happy: 'a.png' } })
    expect(Object.keys(doc.variants)).toEqual(['sad'])
  })

  test.each([
    [30, { type: 'number', value: 30 }],
    ['Town', { type: 'string', value: 'Town' }],
    [true, { type: 'string', value: 'true' }],
    [null, { type: 'string', value: '' }],
    [{ type: 'number', value: '' }, { type: 'number', value: '' }],
    [{ type: 'number', value: '12' }, { type: 'number', value: 12 }],
    [{ type: 'file', value: 'assets/x.png' }, { type: 'file', value: 'assets/x.png' }],
    [{ type: 'file', value: 7 }, { type: 'file', value: '' }],
    [{ type: 'colour', value: 5 }, { type: 'number', value: 5 }],
  ])('property %j opens as %j', (raw, expected) => {
    expect(characterFromJson({ properties: { p: raw } }).properties.p).toEqual(expected)
  })

  test('idleImage stands in for image, stray tags are dropped, missing texts become empty', () => {
    const doc = characterFromJson({ idleImage: 'assets/i.png', tags: ['a', 3, null, 'b'] })
    expect(doc).toMatchObject({ key: '', name: '', description: '', image: 'assets/i.png', tags: ['a', 'b'] })
    expect(JSON.parse(characterToText(doc))).not.toHaveProperty('idleImage')
  })

  test('keys written in the fixed order, unset optional keys left out, unknown keys carried through last', () => {
    const doc = characterFromJson({
      custom: { x: 1 },
      properties: { age: 3 },
      variants: { a: { image: 'v.png', properties: { mood: 'calm' } }, b: {} },
      tags: ['t'],
      name: 'N',
      key: 'k',
      description: 'd',
      idleSubScene: 'assets/sub scenes/idle.zvsc',
    })
    const text = characterToText(doc)
    expect(Object.keys(JSON.parse(text))).toEqual(['key', 'name', 'description', 'idleSubScene', 'tags', 'variants', 'properties', 'custom'])
    expect(JSON.parse(text).variants).toEqual({
      a: { image: 'v.png', properties: { mood: { type: 'string', value: 'calm' } } },
      b: { properties: {} },
    })
    expect(text).toContain('\n  "name": "N"')
  })
})

describe('reading a character file', () => {
  test('a blank or missing file stands for a fresh character named after the file', () => {
    for (const raw of [null, '', '  \n']) {
      const r = readCharacterText(raw, 'old_man')
      expect(r).toEqual({ ok: true, doc: freshCharacter('old_man') })
    }
    expect(freshCharacter('old_man')).toMatchObject({ key: 'old_man', name: 'Old Man' })
  })

  test('text that is not JSON is a failure with the parser message, not a fresh character', () => {
    const r = readCharacterText('{"key": "hero",', 'hero')
    expect(r.ok).toBe(false)
    if (!r.ok) expect(r.error).toMatch(/JSON|Unexpected|Expected/)
  })

  test('the default new-file document opens with its emotes as variants', () => {
    const r = readCharacterText('{"key":"character","name":"Character","description":"","tags":[],"emotes":{},"properties":{}}', 'x')
    expect(r.ok && r.doc.variants).toEqual({})
  })
})

describe('identifiers', () => {
  test.each([
    ['Big Bad Wolf!', 'big_bad_wolf'],
    ['Hero', 'hero'],
    ['  a\t\tb ', '_a_b_'],
    ['émile-2', 'mile-2'],
    ['abcdefghijklmnopqrstuvwxyz', 'abcdefghijklmnopqrst'],
  ])('typing %j as a key gives %j', (input, out) => {
    expect(normaliseCharacterKey(input)).toBe(out)
  })

  test('tags are trimmed, lower-cased and whitespace runs joined', () => {
    expect(normaliseTag('  Main  Cast ')).toBe('main_cast')
  })
})

describe('file meta mirror', () => {
  const doc = characterFromJson({ key: 'hero', variants: { happy: {}, angry: {} } })
  test.each([
    [undefined, true],
    [{}, true],
    [{ key: 'hero', variants: ['happy', 'angry'] }, false],
    [{ key: 'hero', variants: ['angry', 'happy'] }, true],
    [{ key: 'hero', variants: ['happy'] }, true],
    [{ key: 'villain', variants: ['happy', 'angry'] }, true],
  ])('props %j are stale: %s', (props, stale) => {
    expect(characterMetaIsStale(props, doc)).toBe(stale)
  })
})
