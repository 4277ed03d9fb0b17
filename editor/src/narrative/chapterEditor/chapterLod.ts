// When the chapter is seen from far away (small cards) or many cards are in view at once, the cards
// and links are painted into one <canvas> per frame instead of being kept as thousands of DOM
// elements, whose style and paint work made a large chapter crawl. Only the few cards the author
// is working with (selected, edited, under the pointer, playing, being linked) stay real elements.
// Pointer input never depended on the elements: it is resolved from the geometry either way.
import { cardInRect, cullRect, type Placed, type Rect, type Size, type View } from './canvasGeometry'

/** Below this zoom a card's name (13 px) is too small to read and cards are painted. */
export const LOD_ZOOM = 0.5
/** With more cards than this in view, cards are painted whatever the zoom. */
export const LOD_MAX_CARDS = 250
/** Back to elements only past these, so that a view at a threshold does not flip every frame. */
export const LOD_ZOOM_BACK = 0.56
export const LOD_MAX_CARDS_BACK = 200
/** How many cards at most stay elements in the painted mode (a rubber band may select thousands). */
export const LOD_KEPT_CARDS = 40
/** Below this zoom painted cards carry no name: it would be under 4 pixels high. */
export const TITLE_MIN_ZOOM = 0.3

/** Whether cards are painted for this view: `painted` is the mode of the previous frame. */
export function paintCards(painted: boolean, zoom: number, cardsInView: number): boolean {
  if (painted) return zoom < LOD_ZOOM_BACK || cardsInView > LOD_MAX_CARDS_BACK
  return zoom < LOD_ZOOM || cardsInView > LOD_MAX_CARDS
}

/** The canvas area on screen, in canvas units (without any margin). */
export const viewRect = (view: View, size: Size): Rect => cullRect(view, size, 0)

/** The area a painted layer covers: the view and half its size again on every side. */
export const layerArea = (view: View, size: Size): Rect => cullRect(view, size, 0.5)

/**
 * Whether a layer painted over `area` at `zoom` still serves the view: the world's transform moves
 * and scales it along with the view, so it is painted again only once the view leaves it or the
 * zoom has moved more than `zoomSlack` times away from the one it was painted at.
 */
export function layerStillServes(area: Rect | null, zoom: number, view: View, size: Size, zoomSlack = 1): boolean {
  if (!area || !(zoom > 0)) return false
  const ratio = view.zoom / zoom
  if (ratio > zoomSlack || ratio < 1 / zoomSlack) return false
  const seen = viewRect(view, size)
  return seen.x >= area.x && seen.y >= area.y && seen.x + seen.w <= area.x + area.w && seen.y + seen.h <= area.y + area.h
}

/** How many cards can show in `r`, counting no further than `limit`. */
export function countInRect(nodes: readonly Placed[], r: Rect, limit = Infinity): number {
  let count = 0
  for (const n of nodes) if (cardInRect(n, r) && ++count > limit) break
  return count
}

/**
 * Which of the nodes stay elements while cards are painted: the ids asked for in order of
 * importance (`wanted`, earlier ones first), existing ones only, without repeats, at most `limit`.
 */
export function keptCards(nodeIds: ReadonlySet<string>, wanted: Iterable<string | null | undefined>, limit = LOD_KEPT_CARDS): Set<string> {
  const kept = new Set<string>()
  for (const id of wanted) {
    if (kept.size >= limit) break
    if (id && nodeIds.has(id)) kept.add(id)
  }
  return kept
}

/** A name cut to what fits in `width` pixels, ending in an ellipsis when cut. */
export function fitText(text: string, width: number, measure: (s: string) => number): string {
  if (measure(text) <= width) return text
  let lo = 0
  let hi = text.length
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1
    if (measure(text.slice(0, mid) + '…') <= width) lo = mid
    else hi = mid - 1
  }
  return lo ? text.slice(0, lo) + '…' : ''
}

/**
 * A painted line stays at least `minPx` screen pixels wide however far the view is zoomed out; at
 * larger zooms it scales like the element drawing it replaces (`width` in canvas units).
 */
export const lineWidthAt = (width: number, zoom: number, minPx = 0.75) => Math.max(width, minPx / zoom)

