import { describe, expect, test } from 'vitest'
import {
  addButtonPlace,
  CARD_HEIGHT,
  CARD_WIDTH,
  CORNER_RESERVE,
  edgeCurve,
  fitView,
  freeSpot,
  PLACE_GAP,
  TWO_WAY_SPREAD,
  connectionDragPath,
  edgeAnchors,
  edgeShape,
  handleAt,
  minimapTransform,
  minimapViewport,
  nodeAt,
  nodesInRect,
  rectBetween,
  resetView,
  screenToCanvas,
  tagRowHeight,
  viewCentredOnMinimapPoint,
  wheelZoomFactor,
  zoomAbout,
  type Placed,
  type View,
} from './canvasGeometry'

const node = (id: string, x: number, y: number): Placed => ({ id, x, y })

describe('edge anchors', () => {
  const a = node('a', 0, 0)
  test.each([
    ['target to the right', node('b', 400, 30), { x: 150, y: 30, side: 'right' }, { x: 400, y: 60, side: 'left' }],
    ['target to the left', node('b', -400, -30), { x: 0, y: 30, side: 'left' }, { x: -250, y: 0, side: 'right' }],
    ['target below', node('b', 20, 300), { x: 75, y: 60, side: 'bottom' }, { x: 95, y: 300, side: 'top' }],
    ['target above', node('b', -20, -300), { x: 75, y: 0, side: 'top' }, { x: 55, y: -240, side: 'bottom' }],
  ])('%s: each end faces the other card', (_name, b, start, end) => {
    expect(edgeAnchors(a, b)).toEqual({ start, end })
  })

  test('a self-link leaves the right side and enters the top, looping over the top-right corner', () => {
    const n = node('n', 100, 200)
    expect(edgeAnchors(n, n)).toEqual({ start: { x: 250, y: 221, side: 'right' }, end: { x: 220, y: 200, side: 'top' } })
    const loop = edgeShape(n, n)
    expect(loop.d).toBe('M 250 221 A 25 25 0 1 0 220 200')
    // The arrowhead sits above the card, pointing back to the left (170°).
    const [tip, ...base] = loop.arrow
    const centre = { x: 240, y: 172 }
    expect(tip.x).toBeCloseTo(centre.x + 8 * Math.cos((170 * Math.PI) / 180))
    expect(tip.y).toBeCloseTo(centre.y + 8 * Math.sin((170 * Math.PI) / 180))
    expect((base[0].x + base[1].x) / 2).toBeCloseTo(centre.x - 8 * Math.cos((170 * Math.PI) / 180))
  })

  test('a curve bends 50 units outward from both anchors, its arrow at t = 0.7 along the tangent', () => {
    const shape = edgeShape(node('a', 0, 0), node('b', 400, 0))
    expect(shape.d).toBe('M 150 30 C 200 30 350 30 400 30')
    // A straight horizontal curve: at t = 0.7 x = 150·0.027 + 200·0.189 + 350·0.441 + 400·0.343.
    const x = 150 * 0.027 + 200 * 0.189 + 350 * 0.441 + 400 * 0.343
    expect(shape.arrow[0].x).toBeCloseTo(x + 8)
    expect(shape.arrow[0].y).toBeCloseTo(30)
    expect(shape.arrow[1]).toEqual({ x: expect.closeTo(x - 8), y: expect.closeTo(38) })
    expect(shape.arrow[2]).toEqual({ x: expect.closeTo(x - 8), y: expect.closeTo(22) })
  })
})

describe('hit tests', () => {
  const nodes = [node('under', 0, 0), node('over', 100, 20)]
  test.each([
    [{ x: 120, y: 40 }, 'over'],
    [{ x: 50, y: 40 }, 'under'],
    [{ x: 150, y: 60 }, 'over'],
    [{ x: 0, y: 0 }, 'under'],
    [{ x: 251, y: 40 }, null],
    [{ x: -1, y: 10 }, null],
  ])('the topmost card at %o is %s (edges count)', (p, id) => {
    expect(nodeAt(nodes, p)?.id ?? null).toBe(id)
  })

  test('a connection handle is found within 12 units of the middle of the right edge', () => {
    expect(handleAt(nodes, { x: 150, y: 30 })?.id).toBe('under')
    expect(handleAt(nodes, { x: 250 + 8, y: 50 + 8 })?.id).toBe('over')
    expect(handleAt(nodes, { x: 150 + 12.1, y: 30 })).toBeNull()
  })

  test('a rubber band selects exactly the cards it overlaps, from any corner', () => {
    const band = rectBetween({ x: 260, y: 500 }, { x: 140, y: 50 })
    expect(band).toEqual({ x: 140, y: 50, w: 120, h: 450 })
    expect(nodesInRect([...nodes, node('far', 600, 600)], band)).toEqual(['under', 'over'])
    expect(nodesInRect(nodes, { x: 251, y: 0, w: 10, h: 10 })).toEqual([])
  })
})

describe('zooming', () => {
  test('zooming about a point keeps the canvas point under it fixed, within 0.1 to 5', () => {
    const view = { panX: 40, panY: -20, zoom: 1.5 }
    const p = { x: 310, y: 170 }
    for (const z of [0.5, 2, 4.9]) {
      const next = zoomAbout(view, p, z)
      expect(next.zoom).toBe(z)
      const before = screenToCanvas(p, view)
      const after = screenToCanvas(p, next)
      expect(after.x).toBeCloseTo(before.x)
      expect(after.y).toBeCloseTo(before.y)
    }
    expect(zoomAbout(view, p, 50).zoom).toBe(5)
    expect(zoomAbout(view, p, 0.001).zoom).toBe(0.1)
    expect(zoomAbout(view, p, Number.NaN).zoom).toBe(1)
  })

  test.each([
    [100, false, 0.9],
    [-3, false, 1.1],
    [10, true, 0.9],
    [-25, true, 1.25],
  ])('wheel delta %d (Ctrl %s) scales the zoom by %d', (delta, ctrl, factor) => {
    expect(wheelZoomFactor(delta, ctrl)).toBeCloseTo(factor)
  })
})

describe('placement and reset', () => {
  test('reset centres the start node at a third of the width and half the height; without one the pan is 0', () => {
    expect(resetView(node('s', 10, -20), { width: 900, height: 400 })).toEqual({ panX: 300 - 85, panY: 200 - 10, zoom: 1 })
    expect(resetView(null, { width: 900, height: 400 })).toEqual({ panX: 0, panY: 0, zoom: 1 })
  })

  test('the add button aims a card centred in the view', () => {
    // Screen centre (400, 200) is canvas (150, 125); the card's corner is half a card up and left.
    expect(addButtonPlace({ panX: 100, panY: -50, zoom: 2 }, { width: 800, height: 400 })).toEqual({ x: 75, y: 95 })
  })

  const overlaps = (a: Placed, b: Placed) => Math.abs(a.x - b.x) < CARD_WIDTH && Math.abs(a.y - b.y) < CARD_HEIGHT

  test.each([
    ['an empty canvas', [] as Placed[]],
    ['one card on the spot', [node('a', 0, 0)]],
    ['a card just beside the spot', [node('a', 100, 20)]],
    ['a crowd around the spot', Array.from({ length: 25 }, (_, k) => node(`n${k}`, ((k % 5) - 2) * 180, (Math.floor(k / 5) - 2) * 90))],
  ])('a new card never lands on another: %s', (_name, nodes) => {
    const spot = freeSpot(nodes, { x: 0, y: 0 })
    for (const n of nodes) expect(overlaps({ id: 'new', ...spot }, n)).toBe(false)
  })

  test('a free spot is kept as wanted, and a taken one gives the nearest free place', () => {
    expect(freeSpot([node('a', 500, 500)], { x: 0, y: 0 })).toEqual({ x: 0, y: 0 })
    const spot = freeSpot([node('a', 0, 0)], { x: 0, y: 0 })
    // One card step away, not somewhere far off.
    expect(Math.hypot(spot.x, spot.y)).toBeLessThanOrEqual(CARD_WIDTH + PLACE_GAP)
    // The same wish twice gives two different places (two presses of Add Node).
    const nodes = [node('a', 0, 0), node('b', spot.x, spot.y)]
    const second = freeSpot(nodes, { x: 0, y: 0 })
    for (const n of nodes) expect(overlaps({ id: 'new', ...second }, n)).toBe(false)
  })
  test('the live connection curve bends at most 120 units', () => {
    expect(connectionDragPath({ x: 0, y: 0 }, { x: 100, y: 40 })).toBe('M 0 0 C 50 0 50 40 100 40')
    expect(connectionDragPath({ x: 0, y: 0 }, { x: -1000, y: 0 })).toBe('M 0 0 C 120 0 -1120 0 -1000 0')
  })

  test.each([
    [1, 32],
    [3, 32],
    [4, 56],
    [7, 80],
  ])('%i tags take a row %i units high', (n, h) => {
    expect(tagRowHeight(n)).toBe(h)
  })
})

describe('minimap', () => {
  test('an empty chapter maps at scale 0.1 from the margin', () => {
    expect(minimapTransform([])).toEqual({ scale: 0.1, offsetX: 12, offsetY: 12 })
  })

  test('the cards fit the inner box, centred; the view frame and a press map back to the canvas', () => {
    // Bounds 0..1150 × 0..260: width decides (176 / 1150).
    const nodes = [node('a', 0, 0), node('b', 1000, 200)]
    const m = minimapTransform(nodes)
    const s = 176 / 1150
    expect(m.scale).toBeCloseTo(s)
    expect(m.offsetX).toBeCloseTo(12)
    expect(m.offsetY).toBeCloseTo(12 + (126 - 260 * s) / 2)

    const view = { panX: -200, panY: 100, zoom: 2 }
    const frame = minimapViewport(view, { width: 800, height: 400 }, m)
    expect(frame.x).toBeCloseTo(100 * s + m.offsetX)
    expect(frame.y).toBeCloseTo(-50 * s + m.offsetY)
    expect(frame.w).toBeCloseTo(400 * s)
    expect(frame.h).toBeCloseTo(200 * s)

    // Pressing where card "b" is drawn centres the view on that canvas point.
    const pressed = { x: 1075 * s + m.offsetX, y: 230 * s + m.offsetY }
    const centred = viewCentredOnMinimapPoint(pressed, view, { width: 800, height: 400 }, m)
    expect(centred.zoom).toBe(2)
    const centre = screenToCanvas({ x: 400, y: 200 }, centred)
    expect(centre.x).toBeCloseTo(1075)
    expect(centre.y).toBeCloseTo(230)
  })

  test('a single card stays small and centred instead of filling the map', () => {
    const m = minimapTransform([node('only', 50, 50)])
    expect(m.scale).toBe(0.25)
    expect(50 * m.scale + m.offsetX + (150 * m.scale) / 2).toBeCloseTo(100)
    expect(50 * m.scale + m.offsetY + (60 * m.scale) / 2).toBeCloseTo(75)
    expect(Number.isFinite(m.offsetX) && Number.isFinite(m.offsetY)).toBe(true)
  })
})

describe('fitting the view', () => {
  const size = { width: 1000, height: 600 }
  const onScreen = (n: Placed, v: View) => ({ x: v.panX + n.x * v.zoom, y: v.panY + n.y * v.zoom, w: CARD_WIDTH * v.zoom, h: CARD_HEIGHT * v.zoom })
  const spread = [node('a', -2000, -800), node('b', 1500, 900), node('c', 0, 0)]
  const small = [node('a', 0, 0), node('b', 200, 100)]

  test.each([
    ['a wide chapter', spread],
    ['a small chapter', small],
    ['a single card far from the origin', [node('far', 9000, -7000)]],
  ])('every card is inside the view and clear of the minimap corner: %s', (_name, nodes) => {
    const v = fitView(nodes, size, true)
    expect(v.zoom).toBeLessThanOrEqual(1)
    for (const n of nodes) {
      const r = onScreen(n, v)
      expect(r.x).toBeGreaterThanOrEqual(0)
      expect(r.y).toBeGreaterThanOrEqual(0)
      expect(r.x + r.w).toBeLessThanOrEqual(size.width)
      expect(r.y + r.h).toBeLessThanOrEqual(size.height)
      const inCorner = r.x + r.w > size.width - CORNER_RESERVE.width && r.y + r.h > size.height - CORNER_RESERVE.height
      expect(inCorner).toBe(false)
    }
  })

  test('a small chapter is shown at its natural size, not blown up', () => {
    expect(fitView(small, size, false).zoom).toBe(1)
    expect(fitView([], size, true)).toEqual({ panX: 0, panY: 0, zoom: 1 })
  })
})

describe('two-way links', () => {
  test.each([
    ['side by side', node('a', 0, 0), node('b', 400, 0)],
    ['one above the other', node('a', 0, 0), node('b', 30, 300)],
  ])('a link and its reverse are two separate curves: %s', (_name, a, b) => {
    const there = edgeCurve(a, b, true)
    const back = edgeCurve(b, a, true)
    // Drawn without spreading they share one line; spread, no end of one meets an end of the other.
    expect(edgeCurve(a, b).p0).toEqual(edgeCurve(b, a).p3)
    for (const p of [there.p0, there.p3]) for (const q of [back.p0, back.p3]) expect(Math.hypot(p.x - q.x, p.y - q.y)).toBeGreaterThanOrEqual(2 * TWO_WAY_SPREAD)
    const arrowThere = edgeShape(a, b, true).arrow[0]
    const arrowBack = edgeShape(b, a, true).arrow[0]
    expect(Math.hypot(arrowThere.x - arrowBack.x, arrowThere.y - arrowBack.y)).toBeGreaterThan(TWO_WAY_SPREAD)
  })
})
