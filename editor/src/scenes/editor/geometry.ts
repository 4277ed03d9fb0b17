import type { SceneNode } from '../sceneTypes'

// Canvas maths: lengths in px or % of the parent, the node's transform as a 2×2 matrix, and what
// moving, resizing, rotating and changing the origin do to a node's stored numbers. Everything here
// works in stage pixels (the canvas divided by the zoom); the canvas turns screen movement into these.

export interface Size {
  w: number
  h: number
}

export interface Box {
  x: number
  y: number
  w: number
  h: number
}

export type Axis = 'x' | 'y' | 'w' | 'h'

function num(v: unknown, fallback = 0): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback
}

const UNIT_FIELD: Record<Axis, 'xUnit' | 'yUnit' | 'wUnit' | 'hUnit'> = { x: 'xUnit', y: 'yUnit', w: 'wUnit', h: 'hUnit' }

export function unitOf(node: SceneNode, axis: Axis): 'px' | '%' {
  return node[UNIT_FIELD[axis]] === '%' ? '%' : 'px'
}

/** The parent length a % value of this axis refers to: width for x and w, height for y and h. */
function parentLength(parent: Size, axis: Axis): number {
  return axis === 'x' || axis === 'w' ? parent.w : parent.h
}

export function toPx(value: number, unit: 'px' | '%', axis: Axis, parent: Size): number {
  return unit === '%' ? (value / 100) * parentLength(parent, axis) : value
}

/** A pixel length in a unit; a % of a zero-sized parent is 0. */
export function fromPx(px: number, unit: 'px' | '%', axis: Axis, parent: Size): number {
  if (unit === 'px') return px
  const len = parentLength(parent, axis)
  return len === 0 ? 0 : (px / len) * 100
}

/** The node's box in pixels inside its parent. */
export function pixelBox(node: SceneNode, parent: Size): Box {
  return {
    x: toPx(num(node.x), unitOf(node, 'x'), 'x', parent),
    y: toPx(num(node.y), unitOf(node, 'y'), 'y', parent),
    w: toPx(num(node.w), unitOf(node, 'w'), 'w', parent),
    h: toPx(num(node.h), unitOf(node, 'h'), 'h', parent),
  }
}

/**
 * The pixel size of a node's parent: the canvas for top-level nodes, otherwise the parent's box
 * worked out from the units down the chain of ancestors.
 */
export function parentSizeOf(ancestors: SceneNode[], canvas: Size): Size {
  let size = canvas
  for (const a of ancestors) size = { w: toPx(num(a.w), unitOf(a, 'w'), 'w', size), h: toPx(num(a.h), unitOf(a, 'h'), 'h', size) }
  return size
}

/**
 * Writes pixel values back in the node's own units, rounded to keep stored numbers tidy (dragging
 * on the canvas stores whole pixels).
 */
export function storePixels(node: SceneNode, parent: Size, values: Partial<Box>, pxDecimals = 2): void {
  for (const axis of Object.keys(values) as Axis[]) {
    const px = values[axis]
    if (px === undefined) continue
    const unit = unitOf(node, axis)
    node[axis] = roundTo(fromPx(px, unit, axis, parent), unit === '%' ? 3 : pxDecimals)
  }
}

export function roundTo(value: number, decimals: number): number {
  const f = 10 ** decimals
  const r = Math.round(value * f) / f
  return Object.is(r, -0) ? 0 : r
}

/** Changes the unit of one field so that the node neither moves nor resizes. */
export function changeUnit(node: SceneNode, axis: Axis, unit: 'px' | '%', parent: Size): void {
  const px = toPx(num(node[axis]), unitOf(node, axis), axis, parent)
  node[axis] = roundTo(fromPx(px, unit, axis, parent), unit === '%' ? 3 : 2)
  if (unit === 'px') delete node[UNIT_FIELD[axis]]
  else node[UNIT_FIELD[axis]] = unit
}

// ---- the node transform ------------------------------------------------------------------------

/** A linear map [a c; b d] (columns (a, b) and (c, d)), as CSS matrices are written. */
export interface Matrix {
  a: number
  b: number
  c: number
  d: number
}

const RAD = Math.PI / 180

function multiply(m: Matrix, n: Matrix): Matrix {
  return { a: m.a * n.a + m.c * n.b, b: m.b * n.a + m.d * n.b, c: m.a * n.c + m.c * n.d, d: m.b * n.c + m.d * n.d }
}

/** The node's "rotate() scale() skewX() skewY()" as one matrix, in the order the compiler writes them. */
export function nodeMatrix(node: Pick<SceneNode, 'rotation' | 'scaleX' | 'scaleY' | 'skewX' | 'skewY'>): Matrix {
  const r = num(node.rotation) * RAD
  const rotate: Matrix = { a: Math.cos(r), b: Math.sin(r), c: -Math.sin(r), d: Math.cos(r) }
  const scale: Matrix = { a: num(node.scaleX, 1), b: 0, c: 0, d: num(node.scaleY, 1) }
  const skewX: Matrix = { a: 1, b: 0, c: Math.tan(num(node.skewX) * RAD), d: 1 }
  const skewY: Matrix = { a: 1, b: Math.tan(num(node.skewY) * RAD), c: 0, d: 1 }
  return multiply(multiply(multiply(rotate, scale), skewX), skewY)
}

export function apply(m: Matrix, x: number, y: number): [number, number] {
  return [m.a * x + m.c * y, m.b * x + m.d * y]
}

export function invert(m: Matrix): Matrix | null {
  const det = m.a * m.d - m.b * m.c
  if (Math.abs(det) < 1e-12) return null
  return { a: m.d / det, b: -m.b / det, c: -m.c / det, d: m.a / det }
}

/** Where a point of the node's own box (0..w, 0..h) lands in its parent, after the transform. */
export function placePoint(box: Box, origin: { x: number; y: number }, m: Matrix, px: number, py: number): [number, number] {
  const ox = (origin.x / 100) * box.w
  const oy = (origin.y / 100) * box.h
  const [tx, ty] = apply(m, px - ox, py - oy)
  return [box.x + ox + tx, box.y + oy + ty]
}

function originOf(node: SceneNode): { x: number; y: number } {
  return { x: num(node.originX, 50), y: num(node.originY, 50) }
}

/**
 * The position after the origin moves from (ox, oy) to (nx, ny) percent, so that the transformed
 * node stays where it is on screen.
 */
export function positionForOrigin(box: Box, m: Matrix, from: { x: number; y: number }, to: { x: number; y: number }): { x: number; y: number } {
  const dx = ((to.x - from.x) / 100) * box.w
  const dy = ((to.y - from.y) / 100) * box.h
  const [mx, my] = apply(m, dx, dy)
  // x' = x − (I − M)·d
  return { x: box.x - (dx - mx), y: box.y - (dy - my) }
}

/** Sets the origin of a node and moves it so that it keeps its place on screen. */
export function setOrigin(node: SceneNode, parent: Size, origin: { x?: number; y?: number }): void {
  const from = originOf(node)
  const to = { x: origin.x ?? from.x, y: origin.y ?? from.y }
  const box = pixelBox(node, parent)
  const pos = positionForOrigin(box, nodeMatrix(node), from, to)
  node.originX = to.x
  node.originY = to.y
  if (pos.x !== box.x || pos.y !== box.y) storePixels(node, parent, { x: pos.x, y: pos.y })
}

// ---- snapping ------------------------------------------------------------------------------------

export const SNAP_DISTANCE_SCREEN_PX = 8

export interface SnapResult {
  /** How far the edges were moved to meet the line (0 when nothing snapped). */
  shift: number
  /** The line that was met, or null. */
  line: number | null
}

/**
 * The nearest snap line to any of the given edge positions, when it is closer than `threshold`.
 * Ties go to the earlier edge, then the earlier line.
 */
export function snapEdges(edges: number[], lines: number[], threshold: number): SnapResult {
  let best: SnapResult = { shift: 0, line: null }
  let bestDistance = threshold
  for (const edge of edges) {
    for (const line of lines) {
      const d = Math.abs(line - edge)
      if (d < bestDistance) {
        bestDistance = d
        best = { shift: line - edge, line }
      }
    }
  }
  return best
}

export interface SnapLines {
  x: number[]
  y: number[]
}

/** The lines a node snaps to: the stage's edges and its parent's edges, in stage pixels. */
export function snapLinesFor(stage: Size, parentBox: Box): SnapLines {
  const uniq = (v: number[]) => [...new Set(v)]
  return {
    x: uniq([0, stage.w, parentBox.x, parentBox.x + parentBox.w]),
    y: uniq([0, stage.h, parentBox.y, parentBox.y + parentBox.h]),
  }
}

export interface MoveResult {
  x: number
  y: number
  guides: { x: number | null; y: number | null }
}

/**
 * A drag of the node by (dx, dy) stage pixels from its start position. `parentOrigin` is where the
 * parent's box starts on the stage, so edges can be compared with stage lines.
 */
export function moveBox(
  start: Box,
  dx: number,
  dy: number,
  snap: { lines: SnapLines; threshold: number; parentOrigin: { x: number; y: number } } | null,
): MoveResult {
  let x = start.x + dx
  let y = start.y + dy
  const guides: MoveResult['guides'] = { x: null, y: null }
  if (snap) {
    const ax = snap.parentOrigin.x + x
    const ay = snap.parentOrigin.y + y
    const sx = snapEdges([ax, ax + start.w / 2, ax + start.w], snap.lines.x, snap.threshold)
    const sy = snapEdges([ay, ay + start.h / 2, ay + start.h], snap.lines.y, snap.threshold)
    x += sx.shift
    y += sy.shift
    guides.x = sx.line
    guides.y = sy.line
  }
  return { x, y, guides }
}

// ---- resizing ------------------------------------------------------------------------------------

export const MIN_SIZE_PX = 10

/** A handle: -1 for the left/top edge, 1 for the right/bottom edge, 0 when that axis does not move. */
export interface Handle {
  hx: -1 | 0 | 1
  hy: -1 | 0 | 1
}

export const HANDLES: (Handle & { name: string; cursor: string })[] = [
  { name: 'nw', hx: -1, hy: -1, cursor: 'nwse-resize' },
  { name: 'n', hx: 0, hy: -1, cursor: 'ns-resize' },
  { name: 'ne', hx: 1, hy: -1, cursor: 'nesw-resize' },
  { name: 'e', hx: 1, hy: 0, cursor: 'ew-resize' },
  { name: 'se', hx: 1, hy: 1, cursor: 'nwse-resize' },
  { name: 's', hx: 0, hy: 1, cursor: 'ns-resize' },
  { name: 'sw', hx: -1, hy: 1, cursor: 'nesw-resize' },
  { name: 'w', hx: -1, hy: 0, cursor: 'ew-resize' },
]

export interface ResizeInput {
  /** The node's box at the start of the drag, in the parent's pixels. */
  start: Box
  origin: { x: number; y: number }
  matrix: Matrix
  handle: Handle
  /** Pointer movement since the start, in stage pixels (screen movement divided by the zoom). */
  dx: number
  dy: number
  keepAspect?: boolean
  /** Snap lines for the moved edges, for unrotated nodes. */
  snap?: { lines: SnapLines; threshold: number; parentOrigin: { x: number; y: number } } | null
}

export interface ResizeResult extends Box {
  guides: { x: number | null; y: number | null }
}

const isAxisAligned = (m: Matrix) => Math.abs(m.b) < 1e-9 && Math.abs(m.c) < 1e-9 && m.a > 0 && m.d > 0

/**
 * Drags one of the eight handles. The movement is taken into the node's own frame, the dragged edges
 * follow it (never below 10 px), and the node is then placed so that its unmoved sides stay where they
 * were on screen.
 */
export function resizeBox(input: ResizeInput): ResizeResult {
  const { start, handle, matrix } = input
  const inverse = invert(matrix) ?? { a: 1, b: 0, c: 0, d: 1 }
  const [lx, ly] = apply(inverse, input.dx, input.dy)
  let w = start.w + handle.hx * lx
  let h = start.h + handle.hy * ly
  if (handle.hx === 0) w = start.w
  if (handle.hy === 0) h = start.h

  if (input.keepAspect && handle.hx !== 0 && handle.hy !== 0 && start.w > 0 && start.h > 0) {
    const ratio = start.w / start.h
    if (Math.abs(w / start.w - 1) >= Math.abs(h / start.h - 1)) h = w / ratio
    else w = h * ratio
  }

  const guides: ResizeResult['guides'] = { x: null, y: null }
  const snap = input.snap
  if (snap && !input.keepAspect && isAxisAligned(matrix) && Math.abs(matrix.a - 1) < 1e-9 && Math.abs(matrix.d - 1) < 1e-9) {
    // Unrotated and unscaled: edges sit where the layout box says, so they can meet stage lines.
    const px = snap.parentOrigin.x
    const py = snap.parentOrigin.y
    if (handle.hx === 1) {
      const s = snapEdges([px + start.x + w], snap.lines.x, snap.threshold)
      w += s.shift
      guides.x = s.line
    } else if (handle.hx === -1) {
      const s = snapEdges([px + start.x + start.w - w], snap.lines.x, snap.threshold)
      w -= s.shift
      guides.x = s.line
    }
    if (handle.hy === 1) {
      const s = snapEdges([py + start.y + h], snap.lines.y, snap.threshold)
      h += s.shift
      guides.y = s.line
    } else if (handle.hy === -1) {
      const s = snapEdges([py + start.y + start.h - h], snap.lines.y, snap.threshold)
      h -= s.shift
      guides.y = s.line
    }
  }

  w = Math.max(MIN_SIZE_PX, w)
  h = Math.max(MIN_SIZE_PX, h)

  // The corner or edge opposite the handle stays put on screen.
  const anchorBefore: [number, number] = [handle.hx === -1 ? start.w : 0, handle.hy === -1 ? start.h : 0]
  const anchorAfter: [number, number] = [handle.hx === -1 ? w : 0, handle.hy === -1 ? h : 0]
  const [sx, sy] = placePoint(start, input.origin, matrix, anchorBefore[0], anchorBefore[1])
  const [ax, ay] = placePoint({ x: 0, y: 0, w, h }, input.origin, matrix, anchorAfter[0], anchorAfter[1])
  return { x: sx - ax, y: sy - ay, w, h, guides }
}

// ---- rotating ------------------------------------------------------------------------------------

/** An angle in degrees wrapped into -180 up to (but excluding) 180. */
export function wrapDegrees(deg: number): number {
  const r = (((deg + 180) % 360) + 360) % 360 - 180
  return Object.is(r, -0) ? 0 : r
}

/**
 * The rotation after the pointer moved from `from` to `to` around `centre` (screen points): the start
 * rotation plus the change of the pointer's angle, in multiples of 15 with Shift.
 */
export function rotateBy(
  startRotation: number,
  centre: { x: number; y: number },
  from: { x: number; y: number },
  to: { x: number; y: number },
  shift: boolean,
): number {
  const a0 = Math.atan2(from.y - centre.y, from.x - centre.x)
  const a1 = Math.atan2(to.y - centre.y, to.x - centre.x)
  let deg = startRotation + (a1 - a0) / RAD
  if (shift) deg = Math.round(deg / 15) * 15
  return roundTo(wrapDegrees(deg), 2)
}

// ---- zoom ----------------------------------------------------------------------------------------

export const MIN_ZOOM = 0.05
export const MAX_ZOOM = 4

export interface View {
  zoom: number
  /** Where the stage's top-left corner sits in the viewport. */
  panX: number
  panY: number
}

/** Zooms by a factor, keeping the stage point under the pointer (viewport coordinates) in place. */
export function zoomAround(view: View, factor: number, px: number, py: number): View {
  const zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, view.zoom * factor))
  const k = zoom / view.zoom
  return { zoom, panX: px - (px - view.panX) * k, panY: py - (py - view.panY) * k }
}

/** "Fit to window": the whole stage with 40 px margins, never above 100 %. */
export function fitView(viewport: Size, stage: Size, originCentred: boolean): View {
  const zoom = Math.max(MIN_ZOOM, Math.min((viewport.w - 80) / stage.w, (viewport.h - 80) / stage.h, 1))
  if (originCentred) return { zoom, panX: viewport.w / 2, panY: viewport.h / 2 }
  return {
    zoom,
    panX: Math.max(40, (viewport.w - stage.w * zoom) / 2),
    panY: Math.max(40, (viewport.h - stage.h * zoom) / 2),
  }
}
