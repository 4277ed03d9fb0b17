// Milestones of the editor's start, as performance marks the desktop host's `--trace-startup` reads
// (it prints them with its own, on one time line). A mark costs next to nothing, so they are always made.
// Imported first by main.ts: its body runs before any other module of the editor's bundle.

const PREFIX = 'zarvok:'

export function startupMark(name: string): void {
  if (typeof performance !== 'undefined' && typeof performance.mark === 'function') performance.mark(PREFIX + name)
}

/** After the next two animation frames: the frame showing what was just rendered has been drawn. */
export function markAfterPaint(name: string): void {
  if (typeof requestAnimationFrame !== 'function') return startupMark(name)
  requestAnimationFrame(() => requestAnimationFrame(() => startupMark(name)))
}

startupMark('script-start')
