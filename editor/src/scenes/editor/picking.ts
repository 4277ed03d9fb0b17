// Which node a press on the canvas takes. Every visible, unlocked node whose box holds the point is a
// candidate; the stack is ordered by z-index (highest first) and, among equals, by later tree order
// first. Pressing again at nearly the same spot steps down the stack.

export interface PickBox {
  id: string
  /** Stage pixels, ignoring rotation. */
  x: number
  y: number
  w: number
  h: number
  zIndex: number
  /** Position in pre-order of the tree. */
  order: number
}

export const REPEAT_PRESS_DISTANCE = 4

export function pickStack(boxes: PickBox[], px: number, py: number): string[] {
  return boxes
    .filter((b) => px >= b.x && px <= b.x + b.w && py >= b.y && py <= b.y + b.h)
    .sort((a, b) => b.zIndex - a.zIndex || b.order - a.order)
    .map((b) => b.id)
}

export interface PickMemory {
  x: number
  y: number
  /** The node the last press chose. */
  id: string | null
}

/**
 * The node a press selects. A repeated press (within 4 px of the last) steps to the node after the
 * last chosen one; otherwise the selected node wins when it is under the pointer, else the top node.
 */
export function choosePick(stack: string[], selectedId: string | null, press: { x: number; y: number }, last: PickMemory | null): string | null {
  if (!stack.length) return null
  const repeated = last !== null && Math.hypot(press.x - last.x, press.y - last.y) <= REPEAT_PRESS_DISTANCE
  if (repeated && last.id !== null) {
    const i = stack.indexOf(last.id)
    if (i >= 0) return stack[(i + 1) % stack.length]
  }
  if (selectedId !== null && stack.includes(selectedId)) return selectedId
  return stack[0]
}
