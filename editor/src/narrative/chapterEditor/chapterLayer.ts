// Paints the chapter's cards and links into a 2D canvas, from the same geometry the element drawing
// uses (anchors, curves, arrowheads, broken-link stubs), in a handful of batched paths per frame:
// one for the cards, one for the plain links and their arrowheads, one for the highlighted ones.
import type { ChapterNode } from '../chapterDocument'
import { displayName } from '../nodeIds'
import {
  arrowhead,
  BROKEN_BADGE,
  brokenLinkStub,
  CARD_HEIGHT,
  CARD_RADIUS,
  CARD_WIDTH,
  cardInRect,
  cubicPoint,
  cubicTangent,
  edgeCurve,
  edgeInRect,
  edgeShape,
  PROBLEM_BADGE,
  type Point,
  type Rect,
} from './canvasGeometry'
import { fitText, lineWidthAt, TITLE_MIN_ZOOM } from './chapterLod'

export interface LayerPalette {
  card: string
  cardBorder: string
  text: string
  edge: string
  selection: string
  broken: string
  start: string
  problem: Record<string, string>
}

export interface LayerInput {
  /** The chapter's nodes, unwrapped (read without tracking). */
  nodes: readonly ChapterNode[]
  /** The canvas area the layer covers, in canvas units. */
  area: Rect
  /** Screen zoom (screen pixels per canvas unit) and device pixels per screen pixel. */
  zoom: number
  pixelRatio: number
  /** Nodes shown as elements: their cards are not painted (their links are). */
  asElements: ReadonlySet<string>
  selected: ReadonlySet<string>
  brokenTargets: ReadonlyMap<string, readonly string[]>
  problems: ReadonlyMap<string, { count: number; severity: string }>
  palette: LayerPalette
}

const ARROW_AT = 0.7

// Filling closes each triangle; closing it explicitly was the single most expensive call per frame.
function traceArrow(ctx: CanvasPath, points: Point[]) {
  ctx.moveTo(points[0].x, points[0].y)
  ctx.lineTo(points[1].x, points[1].y)
  ctx.lineTo(points[2].x, points[2].y)
}

/** Draws one frame; returns how many cards were painted. */
export function paintChapterLayer(ctx: CanvasRenderingContext2D, input: LayerInput): number {
  const { nodes, area, zoom: z, pixelRatio: dpr, palette, asElements, selected } = input
  ctx.setTransform(1, 0, 0, 1, 0, 0)
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height)
  if (!nodes.length || z <= 0) return 0
  const scale = dpr * z
  ctx.setTransform(scale, 0, 0, scale, -area.x * scale, -area.y * scale)
  // The covered area with a little room for strokes.
  const pad = 8 / z
  const seen: Rect = { x: area.x - pad, y: area.y - pad, w: area.w + 2 * pad, h: area.h + 2 * pad }
  // Arrowheads under a pixel and a half are not seen; thousands of them still cost a fill each frame.
  const withHeads = z * 8 >= 1.5

  // ---- links ----
  // Traced straight into the context, two passes (plain, then highlighted): building the same
  // thousands of subpaths in Path2D objects cost several times more per frame.
  const byId = new Map<string, ChapterNode>()
  for (const n of nodes) byId.set(n.id, n)
  const heads: Point[][] = []
  const selfLinks: string[] = []
  const traceLinks = (hot: boolean) => {
    ctx.beginPath()
    heads.length = 0
    selfLinks.length = 0
    for (const n of nodes) {
      const links = n.connections
      if (!Array.isArray(links) || !links.length) continue
      const from = selected.has(n.id)
      if (!hot && from) continue
      const seenTargets = links.length > 1 ? new Set<string>() : null
      for (const targetId of links) {
        if (seenTargets) {
          if (seenTargets.has(targetId)) continue
          seenTargets.add(targetId)
        }
        if ((from || selected.has(targetId)) !== hot) continue
        const target = byId.get(targetId)
        if (!target || !edgeInRect(n, target, seen)) continue
        if (target === n || target.id === n.id) {
          const shape = edgeShape(n, n)
          selfLinks.push(shape.d)
          heads.push(shape.arrow)
          continue
        }
        const back = target.connections
        const twoWay = Array.isArray(back) && back.includes(n.id)
        const c = edgeCurve(n, target, twoWay)
        ctx.moveTo(c.p0.x, c.p0.y)
        ctx.bezierCurveTo(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y)
        if (!withHeads) continue
        const t = cubicTangent(c, ARROW_AT)
        heads.push(arrowhead(cubicPoint(c, ARROW_AT), Math.atan2(t.y, t.x)))
      }
    }
    ctx.stroke()
    for (const d of selfLinks) ctx.stroke(new Path2D(d))
    ctx.beginPath()
    for (const h of heads) traceArrow(ctx, h)
    ctx.fill()
  }
  ctx.lineWidth = lineWidthAt(2, z)
  ctx.strokeStyle = palette.edge
  ctx.fillStyle = palette.edge
  traceLinks(false)
  if (selected.size) {
    ctx.lineWidth = lineWidthAt(2.5, z)
    ctx.strokeStyle = palette.selection
    ctx.fillStyle = palette.selection
    traceLinks(true)
  }

  // ---- the painted cards, in drawing order (later above earlier) ----
  const painted: ChapterNode[] = []
  for (const n of nodes) if (!asElements.has(n.id) && cardInRect(n, seen)) painted.push(n)

  // Links to missing nodes, dashed, from every card in view (element cards included).
  if (input.brokenTargets.size) {
    const broken = new Path2D()
    const crosses = new Path2D()
    for (const n of nodes) {
      const targets = input.brokenTargets.get(n.id)
      if (!targets || !cardInRect(n, seen)) continue
      targets.forEach((_, i) => {
        const stub = brokenLinkStub(n, i)
        broken.addPath(new Path2D(stub.d))
        crosses.addPath(new Path2D(stub.cross))
      })
    }
    ctx.strokeStyle = palette.broken
    ctx.lineWidth = lineWidthAt(2, z)
    ctx.setLineDash([6, 4])
    ctx.stroke(broken)
    ctx.setLineDash([])
    ctx.lineWidth = lineWidthAt(2.5, z)
    ctx.stroke(crosses)
  }

  if (!painted.length) return 0
  ctx.fillStyle = palette.start
  ctx.beginPath()
  for (const n of painted) if (n.isStartNode === true) ctx.roundRect(n.x + 10, n.y - 18, 64, 18, [7, 7, 0, 0])
  ctx.fill()
  // Far out a card is a few pixels: plain rectangles look the same and cost less than rounded ones.
  const radius = z * CARD_RADIUS >= 1.5 ? CARD_RADIUS : 0
  const traceCards = (only: ReadonlySet<string> | null) => {
    ctx.beginPath()
    for (const n of painted) {
      if (only && !only.has(n.id)) continue
      if (radius) ctx.roundRect(n.x, n.y, CARD_WIDTH, CARD_HEIGHT, radius)
      else ctx.rect(n.x, n.y, CARD_WIDTH, CARD_HEIGHT)
    }
  }
  traceCards(null)
  ctx.fillStyle = palette.card
  ctx.fill()
  ctx.lineWidth = lineWidthAt(1, z)
  ctx.strokeStyle = palette.cardBorder
  ctx.stroke()
  if (selected.size) {
    traceCards(selected)
    ctx.lineWidth = lineWidthAt(2.5, z)
    ctx.strokeStyle = palette.selection
    ctx.stroke()
  }

  // Badges: broken links and the chapter check's problems, as a coloured mark with the count.
  const legible = z >= TITLE_MIN_ZOOM
  ctx.textAlign = 'center'
  ctx.textBaseline = 'middle'
  for (const n of painted) {
    const broken = Array.isArray(n.brokenLinks) ? n.brokenLinks.length : 0
    if (broken) badge(ctx, n.x + BROKEN_BADGE.x, n.y + BROKEN_BADGE.y, BROKEN_BADGE.w, BROKEN_BADGE.h, palette.broken, legible ? String(broken) : '', z)
    const found = input.problems.get(n.id)
    if (found) {
      const colour = palette.problem[found.severity] ?? palette.broken
      badge(ctx, n.x + PROBLEM_BADGE.x, n.y + PROBLEM_BADGE.y, PROBLEM_BADGE.w, PROBLEM_BADGE.h, colour, legible ? String(found.count) : '', z)
    }
  }

  if (legible) {
    ctx.fillStyle = palette.text
    ctx.font = '600 13px system-ui, sans-serif'
    const widths = new Map<string, number>()
    const measure = (s: string) => {
      let w = widths.get(s)
      if (w === undefined) widths.set(s, (w = ctx.measureText(s).width))
      return w
    }
    for (const n of painted) {
      const name = fitText(displayName(n.id), CARD_WIDTH - 28, measure)
      if (name) ctx.fillText(name, n.x + CARD_WIDTH / 2, n.y + CARD_HEIGHT / 2)
    }
  }
  return painted.length
}

function badge(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, colour: string, text: string, z: number) {
  ctx.fillStyle = colour
  ctx.beginPath()
  if (text) ctx.roundRect(x, y, w, h, h / 2)
  else {
    // Too small to read: a dot that stays visible.
    const r = Math.max(h / 2, 3 / z)
    ctx.arc(x + w / 2, y + h / 2, r, 0, Math.PI * 2)
  }
  ctx.fill()
  if (text) {
    ctx.fillStyle = '#fff'
    ctx.font = '700 12px system-ui, sans-serif'
    ctx.fillText(text, x + w / 2, y + h / 2 + 0.5)
  }
}
