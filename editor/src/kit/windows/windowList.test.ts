import { describe, expect, test } from 'vitest'
import { closeWindow, moveWindowToFront, openFileWindow, openToolWindow, setFileToBottom, setFileToTop, type WindowEntry } from './windowList'

function win(id: string, order: number): WindowEntry {
  return { id, path: [], extension: '', editorType: 'other', singleton: true, order, openPosition: 0 }
}

const orders = (list: WindowEntry[]) => Object.fromEntries(list.map((w) => [w.id, w.order]))

describe('window stacking', () => {
  test('raising gives the window the front order plus one; the front window stays as it is', () => {
    const list = [win('a', 1), win('b', 2), win('c', 3)]
    moveWindowToFront(list, 'a')
    expect(orders(list)).toEqual({ a: 4, b: 2, c: 3 })
    moveWindowToFront(list, 'a')
    expect(orders(list)).toEqual({ a: 4, b: 2, c: 3 })
  })

  test('at front order 40 all windows are renumbered from 10 in their stacking order first', () => {
    const list = [win('a', 40), win('b', 7), win('c', 25), win('d', 39)]
    moveWindowToFront(list, 'b')
    expect(orders(list)).toEqual({ b: 14, c: 11, d: 12, a: 13 })
    expect([...list].sort((x, y) => x.order - y.order).map((w) => w.id)).toEqual(['c', 'd', 'a', 'b'])
  })

  test('below 40 there is no renumbering', () => {
    const list = [win('a', 39), win('b', 1)]
    moveWindowToFront(list, 'b')
    expect(orders(list)).toEqual({ a: 39, b: 40 })
  })

  test('list order operations and closing', () => {
    const list = [win('a', 1), win('b', 2), win('c', 3)]
    setFileToTop(list, 'c')
    expect(list.map((w) => w.id)).toEqual(['c', 'a', 'b'])
    setFileToBottom(list, 'c')
    expect(list.map((w) => w.id)).toEqual(['a', 'b', 'c'])
    closeWindow(list, 'b')
    expect(list.map((w) => w.id)).toEqual(['a', 'c'])
  })
})

describe('opening windows', () => {
  const chapter = (name: string) => ({ path: ['assets', 'chapters', name], extension: 'zvcp', editorType: 'chapter' as const, singleton: true })
  const character = (name: string) => ({ path: ['assets', 'characters', name], extension: 'zvch', editorType: 'character' as const, singleton: false })

  test('a second chapter retargets the chapter window; a second character adds a window', () => {
    const list: WindowEntry[] = []
    expect(openFileWindow(list, chapter('one.zvcp'), 'id1', 0)).toBe(true)
    expect(openFileWindow(list, chapter('two.zvcp'), 'id2', 1)).toBe(false)
    expect(list).toHaveLength(1)
    expect(list[0]).toMatchObject({ id: 'id1', path: ['assets', 'chapters', 'two.zvcp'] })

    openFileWindow(list, character('hero.zvch'), 'id3', 1)
    openFileWindow(list, character('villain.zvch'), 'id4', 2)
    expect(list.map((w) => w.id)).toEqual(['id1', 'id3', 'id4'])
  })

  test('opening a path that is already open brings its window to front instead', () => {
    const list: WindowEntry[] = []
    openFileWindow(list, character('hero.zvch'), 'id1', 0)
    openFileWindow(list, character('villain.zvch'), 'id2', 1)
    expect(openFileWindow(list, character('hero.zvch'), 'id3', 2)).toBe(false)
    expect(list).toHaveLength(2)
    expect(list[0].order).toBeGreaterThan(list[1].order)
  })

  test('text views are keyed by their path; tool windows by their name', () => {
    const list: WindowEntry[] = []
    const text = { path: ['assets', 'notes.md'], extension: 'txt', editorType: 'text' as const, singleton: false }
    openFileWindow(list, text, 'ignored', 0)
    openFileWindow(list, text, 'ignored', 1)
    expect(list.map((w) => w.id)).toEqual(['assets/notes.md'])
    expect(openToolWindow(list, 'styleEditor', 1)).toBe(true)
    expect(openToolWindow(list, 'styleEditor', 2)).toBe(false)
    expect(list[1]).toMatchObject({ id: 'styleEditor', path: [], editorType: 'other', singleton: true, extension: '' })
  })
})
