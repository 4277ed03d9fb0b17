import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import type { ChapterNode } from '../chapterDocument'
import { countInRect, fitText, keptCards, layerArea, layerStillServes, LOD_MAX_CARDS, LOD_MAX_CARDS_BACK, LOD_ZOOM, LOD_ZOOM_BACK, paintCards, viewRect } from './chapterLod'
import { paintChapterLayer, type LayerInput } from './chapterLayer'
import { CARD_WIDTH, edgeCurve } from './canvasGeometry'

describe('choosing between painted cards and elements', () => {
  test.each([
    // was painted, zoom, cards in view, painted now
    [false, 1, 10, false],
    [false, LOD_ZOOM - 0.01, 10, true],
    [false, 1, LOD_MAX_CARDS + 1, true],
    [false, 1, LOD_MAX_CARDS, false],
    // Between the two thresholds the mode stays as it was, so a view at the edge does not flicker.
    [true, (LOD_ZOOM + LOD_ZOOM_BACK) / 2, 10, true],
    [false, (LOD_ZOOM + LOD_ZOOM_BACK) / 2, 10, false],
    [true, 1, (LOD_MAX_CARDS + LOD_MAX_CARDS_BACK) / 2, true],
    [false, 1, (LOD_MAX_CARDS + LOD_MAX_CARDS_BACK) / 2, false],
    [true, LOD_ZOOM_BACK, LOD_MAX_CARDS_BACK, false],
  ])('painted %s, zoom %s, %s cards in view: painted %s', (was, zoom, count, expected) => {
    expect(paintCards(was, zoom, count)).toBe(expected)
  })

  test('cards in view are counted from their drawn extent and the count stops at the limit', () => {
    const view = { panX: 0, panY: 0, zoom: 1 }
    const r = viewRect(view, { width: 400, height: 300 })
    const nodes = [
      { id: 'in', x: 10, y: 10 },
      { id: 'start tab just inside', x: 10, y: 320 },
      { id: 'right of view', x: 500, y: 10 },
      { id: 'left, its handle reaching in', x: -160, y: 10 },
    ]
    expect(countInRect(nodes, r)).toBe(3)
    const many = Array.from({ length: 1000 }, (_, k) => ({ id: `n${k}`, x: 0, y: 0 }))
    expect(countInRect(many, r, 5)).toBe(6)
  })
})

describe('repainting the layer', () => {
  const size = { width: 400, height: 300 }
  const at = { panX: 0, panY: 0, zoom: 0.25 }
  const area = layerArea(at, size)
  test.each([
    ['the view it was painted for', at, true],
    ['a pan to the edge of its margin', { ...at, panX: 200, panY: 150 }, true],
    ['a pan past its margin', { ...at, panX: 201 }, false],
    ['a pan the other way past its margin', { ...at, panY: -151 }, false],
    ['any zoom', { ...at, zoom: 0.26 }, false],
  ])('%s: still served %s', (_name, view, expected) => {
    expect(layerStillServes(area, 0.25, view, size)).toBe(expected)
  })

  // While the wheel turns, the painted bitmap is scaled with the world until it is painted again.
  test.each([
    ['zooming in twice as far', { ...at, zoom: 0.5 }, true],
    ['zooming in further', { ...at, zoom: 0.51 }, false],
    ['zooming out to where the margin ends', { panX: 100, panY: 75, zoom: 0.125 }, true],
    ['zooming out past the margin', { panX: 100, panY: 75, zoom: 0.124 }, false],
  ])('with room for a zoom of 2, %s: still served %s', (_name, view, expected) => {
    expect(layerStillServes(area, 0.25, view, size, 2)).toBe(expected)
  })
  test('nothing painted yet serves nothing', () => expect(layerStillServes(null, 0.25, at, size)).toBe(false))
})

describe('cards kept as elements', () => {
  const ids = new Set(['a', 'b', 'c', 'd'])
  test('in the order asked, existing ids only, without repeats, up to the limit', () => {
    expect([...keptCards(ids, [null, 'c', 'gone', undefined, 'a', 'c', 'b', 'd'], 3)]).toEqual(['c', 'a', 'b'])
    expect(keptCards(ids, [])).toEqual(new Set())
  })
})

describe('names cut to the card', () => {
  const measure = (s: string) => s.length * 10
  test.each([
    ['short', 100, 'short'],
    ['a long name here', 100, 'a long na…'],
    ['abc', 5, ''],
  ])('%s in %s px', (text, width, expected) => {
    const cut = fitText(text, width, measure)
    expect(cut).toBe(expected)
    expect(measure(cut)).toBeLessThanOrEqual(width)
  })
})

// ---- painting, with a canvas that records what it was asked to draw ----------------------------

type Op = [string, ...number[]]
class RecordingPath {
  ops: Op[] = []
  constructor(d?: string) {
    if (d) this.ops.push(['svg'])
  }
  moveTo(x: number, y: number) {
    this.ops.push(['moveTo', x, y])
  }
  lineTo(x: number, y: number) {
    this.ops.push(['lineTo', x, y])
  }
  bezierCurveTo(...a: number[]) {
    this.ops.push(['bezierCurveTo', ...a])
  }
  closePath() {
    this.ops.push(['closePath'])
  }
  roundRect(x: number, y: number, w: number, h: number) {
    this.ops.push(['roundRect', x, y, w, h])
  }
  addPath(p: RecordingPath) {
    this.ops.push(...p.ops)
  }
}

interface Drawn {
  how: 'fill' | 'stroke'
  style: string
  dashed: boolean
  ops: Op[]
}

function recordingContext() {
  const drawn: Drawn[] = []
  const texts: string[] = []
  let dash: number[] = []
  const current = new RecordingPath()
  const ctx = {
    canvas: { width: 800, height: 600 },
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    font: '',
    textAlign: '',
    textBaseline: '',
    setTransform() {},
    clearRect() {},
    setLineDash(d: number[]) {
      dash = d
    },
    beginPath() {
      current.ops = []
    },
    moveTo: (x: number, y: number) => current.moveTo(x, y),
    lineTo: (x: number, y: number) => current.lineTo(x, y),
    bezierCurveTo: (...a: number[]) => current.bezierCurveTo(...a),
    roundRect: (x: number, y: number, w: number, h: number) => current.roundRect(x, y, w, h),
    rect: (x: number, y: number, w: number, h: number) => current.ops.push(['rect', x, y, w, h]),
    arc: (x: number, y: number) => current.ops.push(['arc', x, y]),
    fill(p?: RecordingPath) {
      drawn.push({ how: 'fill', style: ctx.fillStyle, dashed: dash.length > 0, ops: [...(p ?? current).ops] })
    },
    stroke(p?: RecordingPath) {
      drawn.push({ how: 'stroke', style: ctx.strokeStyle, dashed: dash.length > 0, ops: [...(p ?? current).ops] })
    },
    measureText: (s: string) => ({ width: s.length * 7 }),
    fillText(s: string) {
      texts.push(s)
    },
  }
  return { ctx: ctx as unknown as CanvasRenderingContext2D, drawn, texts }
}

const palette = { card: 'card', cardBorder: 'border', text: 'text', edge: 'edge', selection: 'selection', broken: 'broken', start: 'start', problem: { error: 'error' } }

function chapterNode(id: string, x: number, y: number, more: Partial<ChapterNode> = {}): ChapterNode {
  return { id, x, y, content: '', brokenLinks: [], connections: [], ...more }
}

describe('painting the chapter', () => {
  beforeEach(() => vi.stubGlobal('Path2D', RecordingPath))
  afterEach(() => vi.unstubAllGlobals())

  const nodes = [
    chapterNode('start', 0, 0, { isStartNode: true, connections: ['b', 'c', 'c'] }),
    chapterNode('b', 300, 0, { connections: ['start'], brokenLinks: ['cave'] }),
    chapterNode('c', 0, 200, { connections: ['missing'] }),
    chapterNode('far', 50_000, 0, { connections: ['start'] }),
    chapterNode('far_below', 50_000, 400, { connections: ['far'] }),
  ]
  const input = (more: Partial<LayerInput> = {}): LayerInput => ({
    nodes,
    area: { x: -100, y: -100, w: 800, h: 600 },
    zoom: 1,
    pixelRatio: 1,
    asElements: new Set(),
    selected: new Set(),
    brokenTargets: new Map(),
    problems: new Map(),
    palette,
    ...more,
  })
  const cardsOf = (drawn: Drawn[]) => drawn.find((d) => d.how === 'fill' && d.style === 'card')?.ops.map((op) => op[1] + ',' + op[2]) ?? []
  const curves = (d: Drawn | undefined) => d?.ops.filter((op) => op[0] === 'bezierCurveTo').length ?? 0

  test('cards in view are painted, except those shown as elements; names only when legible', () => {
    const { ctx, drawn, texts } = recordingContext()
    expect(paintChapterLayer(ctx, input({ asElements: new Set(['b']) }))).toBe(2)
    expect(cardsOf(drawn)).toEqual(['0,0', '0,200'])
    expect(texts).toEqual(['Start', 'C'])
    // Far out: no names, and cards are plain rectangles.
    const far = recordingContext()
    paintChapterLayer(far.ctx, input({ area: { x: -1000, y: -1000, w: 8000, h: 6000 }, zoom: 0.1 }))
    expect(far.texts).toEqual([])
    expect(far.drawn.find((d) => d.style === 'card')!.ops.map((op) => op[0])).toEqual(['rect', 'rect', 'rect'])
  })

  test('links follow the element drawing: one curve per distinct target, missing targets skipped, off-screen links skipped', () => {
    const { ctx, drawn } = recordingContext()
    paintChapterLayer(ctx, input())
    const plain = drawn.find((d) => d.how === 'stroke' && d.style === 'edge')!
    // start→b and b→start (a two-way pair), start→c once, far→start (it ends in view); neither
    // c→missing nor far_below→far (wholly off screen) is drawn.
    expect(curves(plain)).toBe(4)
    const twoWay = edgeCurve(nodes[0], nodes[1], true)
    expect(plain.ops).toContainEqual(['bezierCurveTo', twoWay.p1.x, twoWay.p1.y, twoWay.p2.x, twoWay.p2.y, twoWay.p3.x, twoWay.p3.y])
    const heads = drawn.find((d) => d.how === 'fill' && d.style === 'edge')!
    expect(heads.ops.filter((op) => op[0] === 'moveTo')).toHaveLength(4)
  })

  test('links of a selected node take the selection colour, and a selected painted card its outline', () => {
    const { ctx, drawn } = recordingContext()
    paintChapterLayer(ctx, input({ selected: new Set(['c']) }))
    expect(curves(drawn.find((d) => d.how === 'stroke' && d.style === 'edge'))).toBe(3)
    const hot = drawn.filter((d) => d.how === 'stroke' && d.style === 'selection')
    expect(curves(hot[0])).toBe(1)
    expect(hot[1].ops).toEqual([['roundRect', 0, 200, CARD_WIDTH, 60]])
  })

  test('links to missing nodes are dashed; counts show on badges', () => {
    const { ctx, drawn, texts } = recordingContext()
    paintChapterLayer(ctx, input({ brokenTargets: new Map([['c', ['missing']]]), problems: new Map([['c', { count: 3, severity: 'error' }]]) }))
    const dashed = drawn.filter((d) => d.dashed)
    expect(dashed).toHaveLength(1)
    expect(dashed[0]).toMatchObject({ how: 'stroke', style: 'broken' })
    // b has one broken link of its own; c has three problems.
    expect(texts).toEqual(expect.arrayContaining(['1', '3']))
    expect(drawn.some((d) => d.how === 'fill' && d.style === 'error')).toBe(true)
  })
})
