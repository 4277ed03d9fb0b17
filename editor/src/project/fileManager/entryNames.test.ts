import { describe, expect, test } from 'vitest'
import { entryNameProblem, mayCreate, typedFileName } from './entryNames'

describe('names typed for new and renamed entries', () => {
  const taken = ['intro.zvcp', 'Images', 'hero.png']
  test.each([
    ['', undefined, 'Name cannot be empty'],
    ['   ', undefined, 'Name cannot be empty'],
    ['a/b', undefined, 'A name cannot be "." or ".." and cannot contain / or \\'],
    ['a\\b', undefined, 'A name cannot be "." or ".." and cannot contain / or \\'],
    ['..', undefined, 'A name cannot be "." or ".." and cannot contain / or \\'],
    ['images', undefined, '"images" already exists in this folder'],
    ['hero.png', 'notes.txt', '"hero.png" already exists in this folder'],
    ['Hero.png', 'hero.png', null], // renaming to another case of its own name
    ['new folder', undefined, null],
    ['  spaced  ', undefined, null],
  ])('%j (renaming %j) → %j', (name, own, problem) => {
    expect(entryNameProblem(name, taken, own)).toBe(problem)
  })

  test('typed files get their extension once', () => {
    expect(typedFileName('intro', 'chapter')).toBe('intro.zvcp')
    expect(typedFileName(' intro.zvcp ', 'chapter')).toBe('intro.zvcp')
    expect(typedFileName('Intro.ZVSC', 'scene')).toBe('Intro.ZVSC')
    expect(typedFileName('.zvss', 'sceneScript')).toBe('.zvss.zvss')
    expect(typedFileName('old man', 'character')).toBe('old man.zvch')
  })

  test('3D scenes need the 3D module, chapters and characters the narrative module', () => {
    const modules = { narrative: false, '3d': false }
    expect(['scene', 'scene3d', 'chapter', 'character', 'sceneScript'].filter((k) => mayCreate(k as never, modules))).toEqual(['scene', 'sceneScript'])
    expect(mayCreate('scene3d', { '3d': true })).toBe(true)
    expect(mayCreate('chapter', { narrative: true })).toBe(true)
  })
})
