// Pointer drags of the timeline: a press starts a capture on the pressed element, and a movement of
// more than 2 px in either direction turns the press into a drag. `end` gets whether it was one.

export interface DragHandlers {
  move?: (dx: number, dy: number, e: PointerEvent) => void
  end?: (dragged: boolean, e: PointerEvent) => void
}

export const DRAG_THRESHOLD_PX = 2

export function startDrag(down: PointerEvent, handlers: DragHandlers): void {
  const target = down.currentTarget as Element | null
  const x0 = down.clientX
  const y0 = down.clientY
  let dragged = false
  try {
    target?.setPointerCapture?.(down.pointerId)
  } catch {
    // Synthetic presses (tests) have no active pointer to capture; window listeners still follow it.
  }
  const onMove = (e: PointerEvent) => {
    const dx = e.clientX - x0
    const dy = e.clientY - y0
    if (!dragged && Math.abs(dx) <= DRAG_THRESHOLD_PX && Math.abs(dy) <= DRAG_THRESHOLD_PX) return
    dragged = true
    handlers.move?.(dx, dy, e)
  }
  const onUp = (e: PointerEvent) => {
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', onUp)
    handlers.end?.(dragged, e)
  }
  window.addEventListener('pointermove', onMove)
  window.addEventListener('pointerup', onUp)
  window.addEventListener('pointercancel', onUp)
}

/** Selection toggling keys: Ctrl, Cmd or Shift. */
export const isToggle = (e: MouseEvent) => e.ctrlKey || e.metaKey || e.shiftKey
