// The chapter canvas in numbers: card and handle sizes, the view transform (pan in screen pixels,
// zoom in screen pixels per canvas unit), where edges leave and enter cards, hit tests and the
// minimap's mapping. Everything here is pure so the canvas component only wires events to it.

export const CARD_WIDTH = 150
export const CARD_HEIGHT = 60
export const CARD_RADIUS = 8
export const ZOOM_MIN = 0.1
export const ZOOM_MAX = 5
export const ZOOM_BUTTON_FACTOR = 1.2
export const HANDLE_X = CARD_WIDTH
export const HANDLE_Y = CARD_HEIGHT / 2
export const HANDLE_HIT_RADIUS = 12
export const BROKEN_BADGE = { x: 110, y: -14, w: 40, h: 28 } as const
/** The count of a node's problems, on the card's lower right corner. */
export const PROBLEM_BADGE = { x: 118, y: CARD_HEIGHT - 12, w: 40, h: 24 } as const
/** How far a link to a missing node reaches out of its card before it breaks off. */
export const BROKEN_STUB_LENGTH = 70
export const LONG_PRESS_MS = 500
export const DOUBLE_TAP_MS = 300
export const TARGET_RING_RADIUS = 36
export const TAG_ROW_GAP = 6
export const MINIMAP = { width: 200, height: 150, margin: 12 } as const
/** A new node placed from the add button lands this far from the view's top-left corner, in canvas units. */
export const ADD_BUTTON_OFFSET = 300

export interface Point {
  x: number
  y: number
}

export interface Size {
  width: number
  height: number
}

export interface View {
  panX: number
  panY: number
  zoom: number
}

export interface Rect {
  x: number
  y: number
  w: number
  h: number
}

/** What the geometry needs of a node: its top-left corner and id. */
export interface Placed {
  id: string
  x: number
  y: number
}

export const clampZoom = (z: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Number.isFinite(z) ? z : 1))

/** A point relative to the canvas element's top-left corner, in canvas units. */
export function screenToCanvas(p: Point, view: View): Point {
  return { x: (p.x - view.panX) / view.zoom, y: (p.y - view.panY) / view.zoom }
}

/** The view after zooming to `zoom` (clamped) while the screen point `p` keeps its canvas point. */
export function zoomAbout(view: View, p: Point, zoom: number): View {
  const z = clampZoom(zoom)
  return { panX: p.x - ((p.x - view.panX) * z) / view.zoom, panY: p.y - ((p.y - view.panY) * z) / view.zoom, zoom: z }
}

/** How much one wheel event zooms: pinches on a trackpad arrive as wheel events with Ctrl held. */
export function wheelZoomFactor(deltaY: number, ctrlKey: boolean): number {
  if (ctrlKey) return 1 - deltaY * 0.01
  return deltaY > 0 ? 0.9 : 1.1
}

export function nodeCentre(n: Placed): Point {
  return { x: n.x + CARD_WIDTH / 2, y: n.y + CARD_HEIGHT / 2 }
}

export function cardContains(n: Placed, p: Point): boolean {
  return p.x >= n.x && p.x <= n.x + CARD_WIDTH && p.y >= n.y && p.y <= n.y + CARD_HEIGHT
}

/** The node drawn on top at a canvas point: later nodes lie above earlier ones. */
export function nodeAt<T extends Placed>(nodes: readonly T[], p: Point): T | null {
  for (let k = nodes.length - 1; k >= 0; k--) if (cardContains(nodes[k], p)) return nodes[k]
  return null
}

/** The node whose connection handle is under a canvas point, topmost first. */
export function handleAt<T extends Placed>(nodes: readonly T[], p: Point): T | null {
  for (let k = nodes.length - 1; k >= 0; k--) {
    const n = nodes[k]
    if (Math.hypot(p.x - (n.x + HANDLE_X), p.y - (n.y + HANDLE_Y)) <= HANDLE_HIT_RADIUS) return n
  }
  return null
}

/** The rectangle spanned by two corners, in any order. */
export function rectBetween(a: Point, b: Point): Rect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) }
}

/** Ids of the nodes whose cards overlap a canvas rectangle. */
export function nodesInRect(nodes: readonly Placed[], r: Rect): string[] {
  return nodes
    .filter((n) => n.x <= r.x + r.w && n.x + CARD_WIDTH >= r.x && n.y <= r.y + r.h && n.y + CARD_HEIGHT >= r.y)
    .map((n) => n.id)
}

export type Side = 'right' | 'left' | 'top' | 'bottom'

const OUTWARD: Record<Side, Point> = { right: { x: 1, y: 0 }, left: { x: -1, y: 0 }, top: { x: 0, y: -1 }, bottom: { x: 0, y: 1 } }

/** The side of `from` that faces `to`, chosen by the angle between the two cards' centres. */
export function sideFacing(from: Placed, to: Placed): Side {
  const a = nodeCentre(from)
  const b = nodeCentre(to)
  const angle = Math.atan2(b.y - a.y, b.x - a.x)
  if (Math.abs(angle) < Math.PI / 4) return 'right'
  if (Math.abs(angle) > (3 * Math.PI) / 4) return 'left'
  return angle > 0 ? 'bottom' : 'top'
}

export function sideMiddle(n: Placed, side: Side): Point {
  switch (side) {
    case 'right':
      return { x: n.x + CARD_WIDTH, y: n.y + CARD_HEIGHT / 2 }
    case 'left':
      return { x: n.x, y: n.y + CARD_HEIGHT / 2 }
    case 'top':
      return { x: n.x + CARD_WIDTH / 2, y: n.y }
    case 'bottom':
      return { x: n.x + CARD_WIDTH / 2, y: n.y + CARD_HEIGHT }
  }
}

export interface Anchor extends Point {
  side: Side
}

export function edgeAnchors(source: Placed, target: Placed): { start: Anchor; end: Anchor } {
  if (source === target || source.id === target.id) {
    return { start: { x: source.x + CARD_WIDTH, y: source.y + 21, side: 'right' }, end: { x: source.x + 120, y: source.y, side: 'top' } }
  }
  const startSide = sideFacing(source, target)
  const endSide = sideFacing(target, source)
  return { start: { ...sideMiddle(source, startSide), side: startSide }, end: { ...sideMiddle(target, endSide), side: endSide } }
}

const CONTROL_DISTANCE = 50
const ARROW_SIZE = 8
const ARROW_AT = 0.7
const SELF_LINK_RADIUS = 25

export interface Cubic {
  p0: Point
  p1: Point
  p2: Point
  p3: Point
}

export function cubicPoint(c: Cubic, t: number): Point {
  const u = 1 - t
  const a = u * u * u
  const b = 3 * u * u * t
  const d = 3 * u * t * t
  const e = t * t * t
  return { x: a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x, y: a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y }
}

export function cubicTangent(c: Cubic, t: number): Point {
  const u = 1 - t
  return {
    x: 3 * u * u * (c.p1.x - c.p0.x) + 6 * u * t * (c.p2.x - c.p1.x) + 3 * t * t * (c.p3.x - c.p2.x),
    y: 3 * u * u * (c.p1.y - c.p0.y) + 6 * u * t * (c.p2.y - c.p1.y) + 3 * t * t * (c.p3.y - c.p2.y),
  }
}

/** A triangle with its tip `ARROW_SIZE` ahead of `at` along `angle` (radians) and its base as far behind. */
export function arrowhead(at: Point, angle: number): Point[] {
  const dx = Math.cos(angle)
  const dy = Math.sin(angle)
  const back = { x: at.x - ARROW_SIZE * dx, y: at.y - ARROW_SIZE * dy }
  return [
    { x: at.x + ARROW_SIZE * dx, y: at.y + ARROW_SIZE * dy },
    { x: back.x - ARROW_SIZE * dy, y: back.y + ARROW_SIZE * dx },
    { x: back.x + ARROW_SIZE * dy, y: back.y - ARROW_SIZE * dx },
  ]
}

export interface EdgeShape {
  /** SVG path data */
  d: string
  arrow: Point[]
}

const fmt = (v: number) => String(Math.round(v * 100) / 100)
const pt = (p: Point) => `${fmt(p.x)} ${fmt(p.y)}`

/** How far each curve of a two-way link is moved off the shared line, in canvas units. */
export const TWO_WAY_SPREAD = 12

/** A point moved along a card side (sideways to the side's outward direction). */
function alongSide(p: Anchor, by: number): Point {
  const o = OUTWARD[p.side]
  return { x: p.x - o.y * by, y: p.y + o.x * by }
}

/**
 * The curve of a link. For one of a two-way pair (`twoWay`), both ends slide along their sides so
 * that the link and its reverse run as two separate curves: each keeps to its own right-hand side.
 */
export function edgeCurve(source: Placed, target: Placed, twoWay = false): Cubic {
  const anchors = edgeAnchors(source, target)
  const a = OUTWARD[anchors.start.side]
  const b = OUTWARD[anchors.end.side]
  const start = twoWay ? alongSide(anchors.start, TWO_WAY_SPREAD) : anchors.start
  const end = twoWay ? alongSide(anchors.end, -TWO_WAY_SPREAD) : anchors.end
  return {
    p0: { x: start.x, y: start.y },
    p1: { x: start.x + a.x * CONTROL_DISTANCE, y: start.y + a.y * CONTROL_DISTANCE },
    p2: { x: end.x + b.x * CONTROL_DISTANCE, y: end.y + b.y * CONTROL_DISTANCE },
    p3: { x: end.x, y: end.y },
  }
}

/** The drawn edge from one card to another, or the loop of a node linking to itself. */
export function edgeShape(source: Placed, target: Placed, twoWay = false): EdgeShape {
  if (source === target || source.id === target.id) {
    const { start, end } = edgeAnchors(source, source)
    return {
      d: `M ${pt(start)} A ${SELF_LINK_RADIUS} ${SELF_LINK_RADIUS} 0 1 0 ${pt(end)}`,
      arrow: arrowhead({ x: start.x - 10, y: start.y - 49 }, (170 * Math.PI) / 180),
    }
  }
  const c = edgeCurve(source, target, twoWay)
  const tangent = cubicTangent(c, ARROW_AT)
  return {
    d: `M ${pt(c.p0)} C ${pt(c.p1)} ${pt(c.p2)} ${pt(c.p3)}`,
    arrow: arrowhead(cubicPoint(c, ARROW_AT), Math.atan2(tangent.y, tangent.x)),
  }
}

export const polygonPoints = (points: Point[]) => points.map(pt).join(' ')

/**
 * A link to a node that does not exist: a short curve out of the card's right side that ends in a
 * cross instead of an arrow. Several fan out downwards so each can be told apart.
 */
export function brokenLinkStub(source: Placed, index: number): { d: string; cross: string } {
  const start = { x: source.x + HANDLE_X, y: source.y + HANDLE_Y }
  const end = { x: start.x + BROKEN_STUB_LENGTH, y: start.y + 18 + index * 16 }
  const c = 5
  return {
    d: `M ${pt(start)} C ${pt({ x: start.x + 35, y: start.y })} ${pt({ x: end.x - 30, y: end.y })} ${pt(end)}`,
    cross: `M ${pt({ x: end.x - c, y: end.y - c })} L ${pt({ x: end.x + c, y: end.y + c })} M ${pt({ x: end.x - c, y: end.y + c })} L ${pt({ x: end.x + c, y: end.y - c })}`,
  }
}

/** The live curve of a connection being dragged from a handle to the pointer. */
export function connectionDragPath(start: Point, pointer: Point): string {
  const d = Math.min(Math.abs(pointer.x - start.x) * 0.5, 120)
  return `M ${pt(start)} C ${pt({ x: start.x + d, y: start.y })} ${pt({ x: pointer.x - d, y: pointer.y })} ${pt(pointer)}`
}

/** Height of the tag chip row under a card: three chips to a line. */
export const tagRowHeight = (count: number) => Math.ceil(count / 3) * 24 + 8

/** Where the add button aims a new node's top-left corner: a card centred in the view. */
export function addButtonPlace(view: View, size: Size): Point {
  return { x: (size.width / 2 - view.panX) / view.zoom - CARD_WIDTH / 2, y: (size.height / 2 - view.panY) / view.zoom - CARD_HEIGHT / 2 }
}

/** Clear space kept around a placed card so that its handle and arrows stay reachable. */
export const PLACE_GAP = 30

function overlapsAny(nodes: readonly Placed[], p: Point): boolean {
  return nodes.some(
    (n) => Math.abs(n.x - p.x) < CARD_WIDTH + PLACE_GAP && Math.abs(n.y - p.y) < CARD_HEIGHT + PLACE_GAP,
  )
}

/**
 * The free spot nearest to `wanted` (a top-left corner) where a new card touches no other card:
 * rings of candidate places are tried outwards, one card step at a time, nearest first. New cards
 * stacked exactly on old ones hid the old cards' handles, so presses meant for them moved the new card.
 */
export function freeSpot(nodes: readonly Placed[], wanted: Point): Point {
  if (!overlapsAny(nodes, wanted)) return { ...wanted }
  const stepX = (CARD_WIDTH + PLACE_GAP) / 2
  const stepY = (CARD_HEIGHT + PLACE_GAP) / 2
  for (let ring = 1; ring <= 60; ring++) {
    const ringPlaces: Point[] = []
    for (let i = -ring; i <= ring; i++)
      for (let j = -ring; j <= ring; j++)
        if (Math.max(Math.abs(i), Math.abs(j)) === ring) ringPlaces.push({ x: wanted.x + i * stepX, y: wanted.y + j * stepY })
    const dist = (p: Point) => Math.hypot(p.x - wanted.x, p.y - wanted.y)
    ringPlaces.sort((a, b) => dist(a) - dist(b))
    const free = ringPlaces.find((p) => !overlapsAny(nodes, p))
    if (free) return free
  }
  return { ...wanted }
}

/** Room kept free in the bottom-right corner for the zoom controls and the minimap, in screen pixels. */
export const CORNER_RESERVE = { width: MINIMAP.width + 14 + 16, height: MINIMAP.height + 14 + 30 + 8 + 16 } as const
const FIT_MARGIN = 40

/**
 * The view that shows every card, at most at zoom 1. With `reserveCorner`, the cards are kept clear of
 * the bottom-right corner where the minimap sits, by fitting them into the larger of the two areas
 * beside it (left of it or above it).
 */
export function fitView(nodes: readonly Placed[], size: Size, reserveCorner: boolean): View {
  if (!nodes.length || size.width <= 0 || size.height <= 0) return { panX: 0, panY: 0, zoom: 1 }
  let minX = Infinity
  let minY = Infinity
  let maxX = -Infinity
  let maxY = -Infinity
  for (const n of nodes) {
    minX = Math.min(minX, n.x)
    minY = Math.min(minY, n.y)
    maxX = Math.max(maxX, n.x + CARD_WIDTH)
    maxY = Math.max(maxY, n.y + CARD_HEIGHT)
  }
  const w = maxX - minX
  const h = maxY - minY
  const areas: Size[] = reserveCorner
    ? [
        { width: size.width - CORNER_RESERVE.width, height: size.height },
        { width: size.width, height: size.height - CORNER_RESERVE.height },
      ]
    : [size]
  let best: { view: View; zoom: number } | null = null
  for (const area of areas) {
    const innerW = area.width - 2 * FIT_MARGIN
    const innerH = area.height - 2 * FIT_MARGIN
    if (innerW <= 0 || innerH <= 0) continue
    const zoom = clampZoom(Math.min(1, innerW / w, innerH / h))
    const view = { panX: area.width / 2 - (minX + w / 2) * zoom, panY: area.height / 2 - (minY + h / 2) * zoom, zoom }
    if (!best || zoom > best.zoom) best = { view, zoom }
  }
  if (best) return best.view
  return { panX: size.width / 2 - (minX + w / 2) * ZOOM_MIN, panY: size.height / 2 - (minY + h / 2) * ZOOM_MIN, zoom: ZOOM_MIN }
}

/** Zoom 1, with the start node's centre at one third of the width and half the height. */
export function resetView(startNode: Placed | null | undefined, size: Size): View {
  if (!startNode) return { panX: 0, panY: 0, zoom: 1 }
  const c = nodeCentre(startNode)
  return { panX: size.width / 3 - c.x, panY: size.height / 2 - c.y, zoom: 1 }
}

export interface MinimapTransform {
  scale: number
  offsetX: number
  offsetY: number
}

// A chapter of one or two cards would otherwise be blown up to fill the map, which then reads as a
// single coloured block rather than a map.
const MINIMAP_MAX_SCALE = 0.25

/** How canvas units map into the minimap so that every card fits inside its margins. */
export function minimapTransform(nodes: readonly Placed[]): MinimapTransform {
  const { width, height, margin } = MINIMAP
  if (!nodes.length) return { scale: 0.1, offsetX: margin, offsetY: margin }
  let minX = Infinity
  let minY = Infinity
  let maxX = -Infinity
  let maxY = -Infinity
  for (const n of nodes) {
    minX = Math.min(minX, n.x)
    minY = Math.min(minY, n.y)
    maxX = Math.max(maxX, n.x + CARD_WIDTH)
    maxY = Math.max(maxY, n.y + CARD_HEIGHT)
  }
  const innerW = width - 2 * margin
  const innerH = height - 2 * margin
  const w = maxX - minX
  const h = maxY - minY
  const scale = Math.min(innerW / (w || 1), innerH / (h || 1), MINIMAP_MAX_SCALE)
  return { scale, offsetX: margin + (innerW - w * scale) / 2 - minX * scale, offsetY: margin + (innerH - h * scale) / 2 - minY * scale }
}

/** The part of the canvas in view, drawn on the minimap. */
export function minimapViewport(view: View, size: Size, m: MinimapTransform): Rect {
  return {
    x: (-view.panX / view.zoom) * m.scale + m.offsetX,
    y: (-view.panY / view.zoom) * m.scale + m.offsetY,
    w: (size.width / view.zoom) * m.scale,
    h: (size.height / view.zoom) * m.scale,
  }
}

/** The view centred on the canvas point under a press on the minimap. */
export function viewCentredOnMinimapPoint(p: Point, view: View, size: Size, m: MinimapTransform): View {
  const target = { x: (p.x - m.offsetX) / m.scale, y: (p.y - m.offsetY) / m.scale }
  return { panX: size.width / 2 - target.x * view.zoom, panY: size.height / 2 - target.y * view.zoom, zoom: view.zoom }
}

// ---- drawing only what is in view ----------------------------------------------------------------

/** How far around a card its drawing reaches (start tab, badge, handle, tag rows), in canvas units. */
export const CARD_REACH = { left: 12, top: 30, right: 24, bottom: 130 } as const

/**
 * The area drawn around the view, in canvas units: the view grown by `margin` of its own size on
 * every side, so that a pan or a zoom out within it needs no new cards.
 */
export function cullRect(view: View, size: Size, margin = 0.5): Rect {
  const w = size.width / view.zoom
  const h = size.height / view.zoom
  return { x: -view.panX / view.zoom - w * margin, y: -view.panY / view.zoom - h * margin, w: w * (1 + 2 * margin), h: h * (1 + 2 * margin) }
}

/**
 * Whether the drawn area `drawn` still serves the view: the view lies inside it, and it is not
 * so much larger (after zooming in) that most of what it draws is out of sight.
 */
export function cullStillServes(drawn: Rect, view: View, size: Size): boolean {
  const seen = cullRect(view, size, 0)
  const inside = seen.x >= drawn.x && seen.y >= drawn.y && seen.x + seen.w <= drawn.x + drawn.w && seen.y + seen.h <= drawn.y + drawn.h
  return inside && drawn.w * drawn.h <= seen.w * seen.h * 16
}

const overlaps = (ax: number, ay: number, aw: number, ah: number, r: Rect) => ax <= r.x + r.w && ax + aw >= r.x && ay <= r.y + r.h && ay + ah >= r.y

/** Whether anything of a card's drawing can fall inside `r`. */
export function cardInRect(n: Placed, r: Rect): boolean {
  return overlaps(n.x - CARD_REACH.left, n.y - CARD_REACH.top, CARD_WIDTH + CARD_REACH.left + CARD_REACH.right, CARD_HEIGHT + CARD_REACH.top + CARD_REACH.bottom, r)
}

/**
 * Whether the edge between two cards can cross `r`: its curve stays within the box around both
 * cards grown by the control-point distance (and the arrowhead, or a self-link's loop).
 */
export function edgeInRect(a: Placed, b: Placed, r: Rect): boolean {
  const reach = CONTROL_DISTANCE + ARROW_SIZE + TWO_WAY_SPREAD
  const x = Math.min(a.x, b.x) - reach
  const y = Math.min(a.y, b.y) - reach
  return overlaps(x, y, Math.max(a.x, b.x) + CARD_WIDTH + reach - x, Math.max(a.y, b.y) + CARD_HEIGHT + reach - y, r)
}
