import { describe, expect, test } from 'vitest'
import { describeMeta } from '@/project/fileMetas'
import { characterRows, namesTakenInCharacters, newCharacterPath } from './characterList'

const meta = (path: string, props: Record<string, unknown> = {}, type = 'character') =>
  describeMeta(path, { path, type, copyToBuild: false, props })

describe('the character list', () => {
  const metas = [
    meta('assets/characters/Mira/Mira.zvch', { key: 'mira', variants: ['drawing', 7, 'happy'] }),
    meta('assets/characters/Mira/Images/mira_idle.webp', {}, 'image'),
    meta('assets/story/old/bard.zvch', { key: 42 }),
    meta('assets/story/Bard.zvch', { key: 'bard' }),
    meta('assets/chapters/Example Chapter.zvcp', {}, 'chapter'),
  ]

  test('lists only character files, by name without regard to case, then by folder', () => {
    expect(characterRows(metas).map((r) => [r.name, r.folder])).toEqual([
      ['Bard', 'story'],
      ['bard', 'story/old'],
      ['Mira', 'characters/Mira'],
    ])
  })

  test('takes the key and variants the index recorded, and drops what is not text', () => {
    const [bard, oldBard, mira] = characterRows(metas)
    expect(mira).toEqual({ path: ['assets', 'characters', 'Mira', 'Mira.zvch'], name: 'Mira', key: 'mira', variants: ['drawing', 'happy'], folder: 'characters/Mira' })
    expect(bard.key).toBe('bard')
    expect(oldBard).toMatchObject({ key: '', variants: [] })
  })

  test('a new character gets its own folder in assets/characters; the names there are taken', () => {
    expect(newCharacterPath('Old Man.zvch')).toEqual(['assets', 'characters', 'Old Man', 'Old Man.zvch'])
    expect(namesTakenInCharacters(metas)).toEqual(['Mira'])
    expect(namesTakenInCharacters([meta('assets/characters/Loose.zvch')])).toEqual(['Loose.zvch'])
  })
})
