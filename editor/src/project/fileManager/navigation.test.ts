import { describe, expect, test } from 'vitest'
import { canGoBack, canGoForward, currentOf, goBack, goForward, historyAfterMove, startHistory, visit } from './navigationHistory'
import { closedRows, openedRows, openPathsWithin, rootRows, rowIndent } from './folderTree'

describe('navigation history', () => {
  test('opening a folder cuts the forward part; back and forward stop at the ends', () => {
    let h = startHistory(['assets'])
    expect(canGoBack(h)).toBe(false)
    h = visit(h, ['assets', 'images'])
    h = visit(h, ['assets', 'images', 'bg'])
    h = goBack(goBack(goBack(h)))
    expect(currentOf(h)).toEqual(['assets'])
    h = goForward(h)
    expect(currentOf(h)).toEqual(['assets', 'images'])
    h = visit(h, ['assets', 'audio'])
    expect(h.paths).toEqual([['assets'], ['assets', 'images'], ['assets', 'audio']])
    expect(canGoForward(h)).toBe(false)
    expect(visit(h, ['assets', 'audio'])).toBe(h)
  })

  test('renamed folders are renamed in the history; removed ones give way to their parent', () => {
    const h = visit(visit(visit(startHistory(['assets']), ['assets', 'img']), ['assets', 'img', 'bg']), ['assets', 'audio'])
    const renamed = historyAfterMove(h, ['assets', 'img'], ['assets', 'pictures'])
    expect(renamed.paths).toEqual([['assets'], ['assets', 'pictures'], ['assets', 'pictures', 'bg'], ['assets', 'audio']])
    expect(renamed.position).toBe(3)
    const removed = historyAfterMove(goBack(h), ['assets', 'img'], null)
    expect(removed.paths).toEqual([['assets'], ['assets', 'audio']])
    expect(currentOf(removed)).toEqual(['assets'])
  })
})

describe('folder tree rows', () => {
  test('opening inserts sorted sub-folders one level deeper; closing removes every deeper row', () => {
    let rows = openedRows(rootRows(), ['assets'], ['scenes', 'audio', 'Images'])
    expect(rows.map((r) => [r.name, r.depth, r.open, r.hasChildren])).toEqual([
      ['assets', 0, true, true],
      ['audio', 1, false, null],
      ['Images', 1, false, null],
      ['scenes', 1, false, null],
    ])
    rows = openedRows(rows, ['assets', 'audio'], ['sfx', 'music'])
    rows = openedRows(rows, ['assets', 'audio', 'sfx'], [])
    expect(rows.find((r) => r.name === 'sfx')).toMatchObject({ open: true, hasChildren: false })
    expect(openPathsWithin(rows, ['assets'])).toEqual([['assets'], ['assets', 'audio'], ['assets', 'audio', 'sfx']])
    rows = closedRows(rows, ['assets', 'audio'])
    expect(rows.map((r) => r.name)).toEqual(['assets', 'audio', 'Images', 'scenes'])
    // reopening replaces the old children instead of adding them twice
    rows = openedRows(openedRows(rows, ['assets'], ['audio']), ['assets'], ['audio', 'fonts'])
    expect(rows.map((r) => r.name)).toEqual(['assets', 'audio', 'fonts'])
    expect([rowIndent(0), rowIndent(2)]).toEqual([4, 32])
  })
})
