import { describe, expect, test } from 'vitest'
import { fitInto, initialRect, resizeRect, restoreUnderPointer, snapZoneAt, clampDragTop, rectForMode } from './windowGeometry'

const viewport = { w: 1280, h: 800 }

describe('movable window geometry', () => {
  test('placement on opening', () => {
    expect(initialRect('cascade', { w: 500, h: 400 }, 2, viewport, 0)).toEqual({ x: 70, y: 70, w: 500, h: 400 })
    expect(initialRect('cascade', undefined, 0, viewport, 0)).toEqual({ x: 30, y: 30, w: 400, h: 300 })
    expect(initialRect('right', { w: 600, h: 400 }, 0, viewport, 240)).toEqual({ x: 660, y: 70, w: 600, h: 440 })
    expect(initialRect('centred', { w: 680, h: 320 }, 0, viewport, 0)).toEqual({ x: 300, y: 70, w: 680, h: 680 })
  })

  test('an opening window is shrunk to end inside the area, but not below the minimum size', () => {
    const area = { x: 0, y: 40, w: 1280, h: 520 }
    expect(fitInto({ x: 70, y: 110, w: 600, h: 480 }, area)).toEqual({ x: 70, y: 110, w: 600, h: 442 })
    expect(fitInto({ x: 1250, y: 500, w: 600, h: 480 }, area)).toEqual({ x: 1250, y: 500, w: 100, h: 80 })
  })

  test.each([
    [2, 400, 'left'],
    [1278, 400, 'right'],
    [600, 10, 'top'],
    [600, 790, 'bottom'],
    [600, 400, null],
  ])('a pointer at (%i, %i) arms %s', (x, y, zone) => {
    expect(snapZoneAt(x, y, viewport)).toBe(zone)
  })

  test('snapped windows fill the area or one half of it', () => {
    const area = { x: 0, y: 40, w: 1280, h: 760 }
    const normal = { x: 5, y: 6, w: 7, h: 8 }
    expect(rectForMode('maximised', normal, area)).toEqual(area)
    expect(rectForMode('right', normal, area)).toEqual({ x: 640, y: 40, w: 640, h: 760 })
    expect(rectForMode('normal', normal, area)).toBe(normal)
  })

  test('dragging keeps the top between 40 and the viewport height less 40', () => {
    expect(clampDragTop(-30, 800)).toBe(40)
    expect(clampDragTop(900, 800)).toBe(760)
  })

  test('a maximised window restores under the pointer with the grip at most width − 70 in', () => {
    const shown = { x: 0, y: 40, w: 1280, h: 760 }
    expect(restoreUnderPointer(100, shown, { w: 400, h: 300 })).toEqual({ x: 0, y: 40, w: 400, h: 300 })
    expect(restoreUnderPointer(900, shown, { w: 400, h: 300 })).toEqual({ x: 570, y: 40, w: 400, h: 300 })
  })

  test('resizing from each side stops at 100 × 80, keeping the opposite edge in place', () => {
    const start = { x: 100, y: 100, w: 300, h: 200 }
    expect(resizeRect(start, 'se', 50, 20)).toEqual({ x: 100, y: 100, w: 350, h: 220 })
    expect(resizeRect(start, 'nw', 500, 500)).toEqual({ x: 300, y: 220, w: 100, h: 80 })
    expect(resizeRect(start, 'w', -40, 99)).toEqual({ x: 60, y: 100, w: 340, h: 200 })
    expect(resizeRect(start, 'n', 0, -30)).toEqual({ x: 100, y: 70, w: 300, h: 230 })
  })
})
