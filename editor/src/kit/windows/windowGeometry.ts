// Where movable windows go: placement on opening, snapping while dragged, resizing by handles.

export interface Rect {
  x: number
  y: number
  w: number
  h: number
}

export interface Size {
  w: number
  h: number
}

export type Placement = 'cascade' | 'right' | 'centred'
export type WindowMode = 'normal' | 'maximised' | 'left' | 'right'
export type SnapZone = 'top' | 'bottom' | 'left' | 'right'
export type ResizeHandle = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw'

export const NARROW_LAYOUT_MAX_WIDTH = 900
export const DEFAULT_WINDOW_SIZE: Size = { w: 400, h: 300 }
export const MIN_WINDOW_SIZE: Size = { w: 100, h: 80 }
export const SIDE_SNAP_DISTANCE = 4
export const TOP_SNAP_DISTANCE = 40
export const BOTTOM_SNAP_DISTANCE = 40
/** While dragging, a window's top stays this far from the top and bottom of the viewport. */
export const DRAG_TOP_MARGIN = 40
/** A restored window keeps at least this much of its width to the right of the pointer's grip. */
export const GRIP_KEEP = 70
export const RESTORED_MIN_TOP = 20
export const DOUBLE_CLICK_GRACE_MS = 600

export function isNarrowLayout(viewportWidth: number): boolean {
  return viewportWidth <= NARROW_LAYOUT_MAX_WIDTH
}

/** The normal rectangle of a window as it opens. */
export function initialRect(
  placement: Placement,
  size: Size | undefined,
  slot: number,
  viewport: Size,
  bottomPanelHeight: number,
): Rect {
  const { w, h } = size ?? DEFAULT_WINDOW_SIZE
  const tallHeight = viewport.h - 120 - bottomPanelHeight
  switch (placement) {
    case 'right':
      return { x: viewport.w - w - 20, y: 70, w, h: tallHeight }
    case 'centred':
      return { x: (viewport.w - w) / 2, y: 70, w, h: tallHeight }
    default:
      return { x: 20 * slot + 30, y: 20 * slot + 30, w, h }
  }
}

/** The snap a pointer at (x, y) arms while a window is dragged, if any. */
export function snapZoneAt(x: number, y: number, viewport: Size): SnapZone | null {
  if (x <= SIDE_SNAP_DISTANCE) return 'left'
  if (x >= viewport.w - SIDE_SNAP_DISTANCE) return 'right'
  if (y < TOP_SNAP_DISTANCE) return 'top'
  if (y > viewport.h - BOTTOM_SNAP_DISTANCE) return 'bottom'
  return null
}

export function modeForSnap(zone: SnapZone): WindowMode {
  return zone === 'left' || zone === 'right' ? zone : 'maximised'
}

/** The rectangle a window in `mode` fills inside the workspace area. */
export function rectForMode(mode: WindowMode, normal: Rect, area: Rect): Rect {
  switch (mode) {
    case 'maximised':
      return { ...area }
    case 'left':
      return { x: area.x, y: area.y, w: Math.round(area.w / 2), h: area.h }
    case 'right': {
      const w = Math.round(area.w / 2)
      return { x: area.x + area.w - w, y: area.y, w, h: area.h }
    }
    default:
      return normal
  }
}

/** A dragged window's top, kept clear of the title bar and of the bottom edge. */
export function clampDragTop(y: number, viewportHeight: number): number {
  return Math.min(Math.max(y, DRAG_TOP_MARGIN), viewportHeight - DRAG_TOP_MARGIN)
}

/**
 * Dragging a maximised or half-screen window: it takes back its normal size under the pointer, the
 * pointer keeping its horizontal offset into the header, but never more than the width less 70.
 */
export function restoreUnderPointer(pointerX: number, shown: Rect, normal: Size): Rect {
  const grip = Math.max(0, Math.min(pointerX - shown.x, normal.w - GRIP_KEEP))
  return { x: pointerX - grip, y: shown.y, w: normal.w, h: normal.h }
}

/** The normal rectangle after a double-click restores a maximised window. */
export function restoredRect(normal: Rect): Rect {
  return { ...normal, y: Math.max(normal.y, RESTORED_MIN_TOP) }
}

export function resizeRect(start: Rect, handle: ResizeHandle, dx: number, dy: number, min: Size = MIN_WINDOW_SIZE): Rect {
  let { x, y, w, h } = start
  if (handle.includes('e')) w = Math.max(min.w, start.w + dx)
  if (handle.includes('w')) {
    w = Math.max(min.w, start.w - dx)
    x = start.x + start.w - w
  }
  if (handle.includes('s')) h = Math.max(min.h, start.h + dy)
  if (handle.includes('n')) {
    h = Math.max(min.h, start.h - dy)
    y = start.y + start.h - h
  }
  return { x, y, w, h }
}

/** An opening window shrunk, where it can be, so that it ends 8 pixels inside the area. */
export function fitInto(rect: Rect, area: Rect, min: Size = MIN_WINDOW_SIZE): Rect {
  const room = { w: area.x + area.w - 8 - rect.x, h: area.y + area.h - 8 - rect.y }
  return { ...rect, w: Math.max(min.w, Math.min(rect.w, room.w)), h: Math.max(min.h, Math.min(rect.h, room.h)) }
}
