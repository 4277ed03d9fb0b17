// Which entries of the current folder are selected, after clicks, right-clicks, drags and box
// selections. Entries are named by their id (the path joined with "/").

export type Selection = ReadonlySet<string>

/** A click selects only that entry; with Shift, Ctrl or Cmd it toggles the entry instead. */
export function clickSelection(current: Selection, id: string, toggle: boolean): Set<string> {
  if (!toggle) return new Set([id])
  const next = new Set(current)
  if (next.has(id)) next.delete(id)
  else next.add(id)
  return next
}

/** A right-click keeps a selection of several that holds the entry; otherwise the entry alone. */
export function contextSelection(current: Selection, id: string): Set<string> {
  return current.has(id) && current.size > 1 ? new Set(current) : new Set([id])
}

/** Dragging a selected entry drags the whole selection; an unselected one goes alone. */
export function draggedIds(current: Selection, id: string): string[] {
  return current.has(id) ? [...current] : [id]
}

/** The selection without entries that are no longer listed. */
export function prunedSelection(current: Selection, listed: readonly string[]): Set<string> {
  const ids = new Set(listed)
  return new Set([...current].filter((id) => ids.has(id)))
}

export interface Point {
  x: number
  y: number
}

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

/** A press becomes a box selection once the pointer has moved more than this many pixels. */
export const BOX_THRESHOLD = 4

export function movedBeyondThreshold(from: Point, to: Point, threshold = BOX_THRESHOLD): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) > threshold
}

export function boxBetween(a: Point, b: Point): Box {
  return { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), right: Math.max(a.x, b.x), bottom: Math.max(a.y, b.y) }
}

export function boxesIntersect(a: Box, b: Box): boolean {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom
}

/** Exactly the entries whose tiles or rows intersect the box. */
export function boxSelection(items: readonly { id: string; box: Box }[], box: Box): Set<string> {
  return new Set(items.filter((i) => boxesIntersect(i.box, box)).map((i) => i.id))
}
