import { expect, test } from 'vitest'
import { boxBetween, boxSelection, clickSelection, contextSelection, draggedIds, movedBeyondThreshold, prunedSelection } from './entrySelection'

const set = (...ids: string[]) => new Set(ids)

test('a click selects one entry; Shift, Ctrl or Cmd toggles it', () => {
  expect(clickSelection(set('a', 'b'), 'c', false)).toEqual(set('c'))
  expect(clickSelection(set('a', 'b'), 'c', true)).toEqual(set('a', 'b', 'c'))
  expect(clickSelection(set('a', 'b'), 'a', true)).toEqual(set('b'))
})

test('a right-click keeps a selection of several only when it holds the entry; drags follow the same rule', () => {
  expect(contextSelection(set('a', 'b'), 'a')).toEqual(set('a', 'b'))
  expect(contextSelection(set('a', 'b'), 'c')).toEqual(set('c'))
  expect(contextSelection(set('a'), 'a')).toEqual(set('a'))
  expect(draggedIds(set('a', 'b'), 'b').sort()).toEqual(['a', 'b'])
  expect(draggedIds(set('a', 'b'), 'c')).toEqual(['c'])
  expect(prunedSelection(set('a', 'b', 'c'), ['b', 'c', 'd'])).toEqual(set('b', 'c'))
})

test('a box selection starts after more than 4 pixels and selects exactly what it touches', () => {
  expect(movedBeyondThreshold({ x: 10, y: 10 }, { x: 13, y: 12 })).toBe(false)
  expect(movedBeyondThreshold({ x: 10, y: 10 }, { x: 10, y: 14.5 })).toBe(true)
  const tiles = [
    { id: 'left', box: { left: 0, top: 0, right: 90, bottom: 90 } },
    { id: 'middle', box: { left: 100, top: 0, right: 190, bottom: 90 } },
    { id: 'below', box: { left: 0, top: 100, right: 90, bottom: 190 } },
  ]
  // dragged up and to the left: the box is the same as dragged the other way
  expect(boxSelection(tiles, boxBetween({ x: 120, y: 50 }, { x: 60, y: 20 }))).toEqual(set('left', 'middle'))
  expect(boxSelection(tiles, boxBetween({ x: 92, y: 92 }, { x: 98, y: 98 }))).toEqual(set())
  expect(boxSelection(tiles, boxBetween({ x: 50, y: 95 }, { x: 60, y: 100 }))).toEqual(set('below'))
})
