import { describe, expect, test } from 'vitest'
import { makeNode } from '../nodeDefaults'
import {
  changeUnit,
  fitView,
  moveBox,
  nodeMatrix,
  parentSizeOf,
  placePoint,
  positionForOrigin,
  resizeBox,
  rotateBy,
  setOrigin,
  snapLinesFor,
  zoomAround,
  type Box,
} from './geometry'
import { choosePick, pickStack, type PickBox } from './picking'

const close = (a: number, b: number) => expect(a).toBeCloseTo(b, 6)
const canvas = { w: 1280, h: 720 }

/** The four corners of a node on screen (in its parent), to compare before and after an edit. */
function corners(box: Box, rotation: number, origin = { x: 50, y: 50 }) {
  const m = nodeMatrix({ rotation, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 })
  return [
    placePoint(box, origin, m, 0, 0),
    placePoint(box, origin, m, box.w, 0),
    placePoint(box, origin, m, box.w, box.h),
    placePoint(box, origin, m, 0, box.h),
  ]
}

describe('length units', () => {
  test.each([
    ['x', 'px', '%', 640, 50],
    ['y', 'px', '%', 360, 50],
    ['w', '%', 'px', 25, 320],
    ['h', '%', 'px', 10, 72],
  ] as const)('%s from %s to %s keeps the node in place: %d becomes %d', (axis, from, to, value, expected) => {
    const node = makeNode('container')
    node[axis] = value
    if (from === '%') node[`${axis}Unit`] = '%'
    changeUnit(node, axis, to, canvas)
    expect(node[axis]).toBe(expected)
    expect(node[`${axis}Unit`]).toBe(to === '%' ? '%' : undefined)
  })

  test('a percentage of a parent without size is 0', () => {
    const node = makeNode('text')
    node.x = 30
    changeUnit(node, 'x', '%', { w: 0, h: 0 })
    expect(node.x).toBe(0)
  })

  test('the parent size follows units down the chain of ancestors', () => {
    const outer = makeNode('container')
    outer.w = 50
    outer.wUnit = '%'
    outer.h = 200
    const inner = makeNode('container')
    inner.w = 10
    inner.wUnit = '%'
    inner.h = 50
    inner.hUnit = '%'
    expect(parentSizeOf([outer, inner], canvas)).toEqual({ w: 64, h: 100 })
  })
})

describe('origin change', () => {
  test('the closed-form origin shift for a rotated node, and the node stays put on screen', () => {
    const box = { x: 100, y: 50, w: 200, h: 100 }
    const from = { x: 50, y: 50 }
    const to = { x: 0, y: 100 }
    const r = 30
    const m = nodeMatrix({ rotation: r, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 })
    const pos = positionForOrigin(box, m, from, to)
    const rad = (r * Math.PI) / 180
    const dx = -0.5 * 200
    const dy = 0.5 * 100
    close(pos.x, 100 - (dx * (1 - Math.cos(rad)) + dy * Math.sin(rad)))
    close(pos.y, 50 - (-dx * Math.sin(rad) + dy * (1 - Math.cos(rad))))
    const before = corners(box, r, from)
    const after = corners({ ...box, ...pos }, r, to)
    before.forEach((p, i) => {
      close(after[i][0], p[0])
      close(after[i][1], p[1])
    })
  })

  test('setting the origin of a scaled node keeps it in place and stores the result in its units', () => {
    const node = makeNode('image')
    node.x = 10
    node.xUnit = '%'
    node.scaleX = 2
    setOrigin(node, canvas, { x: 0 })
    expect(node.originX).toBe(0)
    // the left edge was at 128 + 128 - 2 × 128 = 0; with the origin at the left it is at x itself
    expect(node.xUnit).toBe('%')
    close((node.x / 100) * 1280, 0)
  })
})

describe('moving and snapping', () => {
  const lines = snapLinesFor(canvas, { x: 200, y: 100, w: 400, h: 300 })

  test('the nearest line closer than the threshold wins, on each axis, and is reported as a guide', () => {
    const start = { x: 10, y: 10, w: 100, h: 50 }
    // left edge at 200 + 10 + 93 = 303: nothing near; right edge 403 … centre 353: nothing
    expect(moveBox(start, 93, 0, { lines, threshold: 8, parentOrigin: { x: 200, y: 100 } })).toEqual({ x: 103, y: 10, guides: { x: null, y: null } })
    // right edge at 200 + 10 + 285 + 100 = 595, 5 px from the parent's right edge at 600
    const snapped = moveBox(start, 285, 0, { lines, threshold: 8, parentOrigin: { x: 200, y: 100 } })
    expect(snapped.x).toBe(300)
    expect(snapped.guides.x).toBe(600)
    // the stage's top edge, 6 px above the node's top
    const up = moveBox(start, 0, -104, { lines, threshold: 8, parentOrigin: { x: 200, y: 100 } })
    expect(up.y).toBe(-100)
    expect(up.guides.y).toBe(0)
  })

  test('without snapping the movement is taken as it is', () => {
    expect(moveBox({ x: 1, y: 2, w: 3, h: 4 }, 4.5, -2, null)).toEqual({ x: 5.5, y: 0, guides: { x: null, y: null } })
  })
})

describe('resizing', () => {
  const identity = nodeMatrix({ rotation: 0, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 })

  test('the left edge of a node rotated by 90° follows the pointer while the opposite edge stays on screen', () => {
    const box = { x: 100, y: 100, w: 200, h: 100 }
    const m = nodeMatrix({ rotation: 90, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 })
    // rotated by 90°, the node's own left edge faces up: moving the pointer up grows it
    const result = resizeBox({ start: box, origin: { x: 50, y: 50 }, matrix: m, handle: { hx: -1, hy: 0 }, dx: 0, dy: -40 })
    close(result.w, 240)
    close(result.h, 100)
    const before = corners(box, 90)
    const after = corners(result, 90)
    // the right edge (corners 1 and 2) did not move
    for (const i of [1, 2]) {
      close(after[i][0], before[i][0])
      close(after[i][1], before[i][1])
    }
  })

  test('no size goes below 10 px, and the far edge stays where it was', () => {
    const result = resizeBox({ start: { x: 0, y: 0, w: 100, h: 100 }, origin: { x: 50, y: 50 }, matrix: identity, handle: { hx: -1, hy: -1 }, dx: 500, dy: 500 })
    expect(result).toMatchObject({ w: 10, h: 10 })
    close(result.x + result.w, 100)
    close(result.y + result.h, 100)
  })

  test('Shift on a corner keeps the aspect ratio, following the dimension that changed more', () => {
    const result = resizeBox({ start: { x: 0, y: 0, w: 200, h: 100 }, origin: { x: 50, y: 50 }, matrix: identity, handle: { hx: 1, hy: 1 }, dx: 100, dy: 10, keepAspect: true })
    expect(result).toMatchObject({ x: 0, y: 0, w: 300, h: 150 })
  })

  test('a dragged edge snaps to a stage edge within the threshold', () => {
    const lines = snapLinesFor(canvas, { x: 0, y: 0, w: 1280, h: 720 })
    const result = resizeBox({
      start: { x: 1000, y: 0, w: 200, h: 100 },
      origin: { x: 50, y: 50 },
      matrix: identity,
      handle: { hx: 1, hy: 0 },
      dx: 75,
      dy: 0,
      snap: { lines, threshold: 8, parentOrigin: { x: 0, y: 0 } },
    })
    expect(result.w).toBe(280)
    expect(result.guides.x).toBe(1280)
  })
})

describe('rotating', () => {
  const centre = { x: 0, y: 0 }
  test.each([
    ['a quarter turn clockwise', 0, { x: 10, y: 0 }, { x: 0, y: 10 }, false, 90],
    ['Shift gives multiples of 15', 0, { x: 10, y: 0 }, { x: 10, y: 2 }, true, 15],
    ['past 180 continues at -180', 170, { x: 10, y: 0 }, { x: 10, y: 3.6 }, false, -170.2],
    ['exactly 180 is written as -180', 90, { x: 10, y: 0 }, { x: 0, y: 10 }, false, -180],
  ])('%s', (_label, start, from, to, shift, expected) => {
    expect(rotateBy(start, centre, from, to, shift)).toBeCloseTo(expected, 1)
  })
})

describe('view', () => {
  test('fit to window: the smaller ratio, never above 1, centred with at least 40 px; with the guide, the origin at the centre', () => {
    expect(fitView({ w: 1000, h: 800 }, canvas, false)).toEqual({ zoom: 920 / 1280, panX: 40, panY: (800 - 720 * (920 / 1280)) / 2 })
    expect(fitView({ w: 3000, h: 2000 }, canvas, false).zoom).toBe(1)
    expect(fitView({ w: 1000, h: 800 }, canvas, true)).toMatchObject({ panX: 500, panY: 400 })
  })

  test('zooming keeps the point under the pointer and stays between 0.05 and 4', () => {
    const v = zoomAround({ zoom: 1, panX: 100, panY: 50 }, 1.1, 300, 250)
    // the stage point under the pointer was (200, 200); it still is
    close((300 - v.panX) / v.zoom, 200)
    close((250 - v.panY) / v.zoom, 200)
    expect(zoomAround({ zoom: 3.9, panX: 0, panY: 0 }, 1.1, 0, 0).zoom).toBe(4)
    expect(zoomAround({ zoom: 0.05, panX: 0, panY: 0 }, 0.9, 0, 0).zoom).toBe(0.05)
  })
})

describe('picking', () => {
  const boxes: PickBox[] = [
    { id: 'back', x: 0, y: 0, w: 100, h: 100, zIndex: 0, order: 1 },
    { id: 'front', x: 50, y: 50, w: 100, h: 100, zIndex: 0, order: 2 },
    { id: 'raised', x: 0, y: 0, w: 60, h: 60, zIndex: 5, order: 0 },
  ]

  test('the stack runs from the highest z-index down, later tree order first among equals', () => {
    expect(pickStack(boxes, 55, 55)).toEqual(['raised', 'front', 'back'])
    expect(pickStack(boxes, 120, 120)).toEqual(['front'])
    expect(pickStack(boxes, 500, 500)).toEqual([])
  })

  test('the selected node keeps the press; repeated presses at the same spot step down and wrap', () => {
    const stack = ['raised', 'front', 'back']
    expect(choosePick(stack, 'front', { x: 5, y: 5 }, null)).toBe('front')
    expect(choosePick(stack, null, { x: 5, y: 5 }, null)).toBe('raised')
    expect(choosePick(stack, 'raised', { x: 7, y: 6 }, { x: 5, y: 5, id: 'raised' })).toBe('front')
    expect(choosePick(stack, 'back', { x: 5, y: 5 }, { x: 5, y: 5, id: 'back' })).toBe('raised')
    // a press further away starts over
    expect(choosePick(stack, 'back', { x: 20, y: 5 }, { x: 5, y: 5, id: 'back' })).toBe('back')
  })
})
