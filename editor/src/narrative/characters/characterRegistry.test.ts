import { describe, expect, test } from 'vitest'
import { characterForRegistry, normaliseGamePath } from './characterRegistry'

describe('character registry records', () => {
  test.each([
    ['assets/characters/Hero/Images/hero_idle.webp', 'assets/characters/hero/images/hero_idle.webp'],
    ['assets/sub scenes/Idle Loop.zvsc', 'assets/sub_scenes/idle_loop.zvsc'],
    ['assets/a  b.png', 'assets/a__b.png'],
  ])('path %j is normalised to %j', (input, out) => {
    expect(normaliseGamePath(input)).toBe(out)
  })

  test('every path a character names is normalised, other values are left alone', () => {
    const record = characterForRegistry({
      key: 'hero',
      name: 'Hero Of Time',
      description: 'Keeps Capitals',
      image: 'assets/characters/Hero/Images/hero_idle.webp',
      idleSubScene: 'assets/Sub Scenes/Hero Idle.zvsc',
      tags: ['Main'],
      variants: {
        Happy: { image: 'assets/Hero/Happy Face.png', properties: { badge: { type: 'file', value: 'assets/Badge One.png' }, note: { type: 'string', value: 'A B' } } },
      },
      properties: {
        portrait: { type: 'file', value: 'assets/Portraits/Hero Big.png' },
        title: { type: 'string', value: 'Sir Hero' },
        age: { type: 'number', value: 30 },
      },
      voice: 'Deep Voice',
    })
    expect(record).toEqual({
      key: 'hero',
      name: 'Hero Of Time',
      description: 'Keeps Capitals',
      image: 'assets/characters/hero/images/hero_idle.webp',
      idleSubScene: 'assets/sub_scenes/hero_idle.zvsc',
      tags: ['Main'],
      variants: {
        Happy: { image: 'assets/hero/happy_face.png', properties: { badge: { type: 'file', value: 'assets/badge_one.png' }, note: { type: 'string', value: 'A B' } } },
      },
      properties: {
        portrait: { type: 'file', value: 'assets/portraits/hero_big.png' },
        title: { type: 'string', value: 'Sir Hero' },
        age: { type: 'number', value: 30 },
      },
      voice: 'Deep Voice',
    })
  })

  test('older files: emotes become variants (string images normalised), idleImage becomes image', () => {
    const record = characterForRegistry({ key: 'old', idleImage: 'assets/Old Man.png', emotes: { sad: 'assets/Old Sad.png' } })
    expect(record.image).toBe('assets/old_man.png')
    expect(record.variants).toEqual({ sad: { image: 'assets/old_sad.png', properties: {} } })
    expect(record).not.toHaveProperty('emotes')
    expect(record).not.toHaveProperty('idleImage')
  })

  test('a character without variants still has an empty variants record', () => {
    expect(characterForRegistry({ key: 'k' }).variants).toEqual({})
  })
})
