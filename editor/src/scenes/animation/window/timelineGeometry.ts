// Shared sizes of the timeline, so that the track column lines up with the lanes beside it.

export const TABS_HEIGHT = 28
export const RULER_HEIGHT = 22
export const EVENT_LANE_HEIGHT = 20
/** Everything above the first lane: tab bar, ruler and event lane. */
export const HEADER_HEIGHT = TABS_HEIGHT + RULER_HEIGHT + EVENT_LANE_HEIGHT
export const GRAPH_HEIGHT = 220
/** Extra pixels after the clip's end so that its last keyframe can be grabbed. */
export const CONTENT_PAD = 6

/** Pixels kept free before time 0 so that a keyframe there is not cut in half by the lane's edge. */
export const ORIGIN_INSET = 8

/** Pixel x of clip time t (0..1) in the visible lanes. */
export const timeToX = (t: number, durationMs: number, scale: number, pan: number) => ORIGIN_INSET + t * durationMs * scale - pan

/** Clip time (0..1) under pixel x of the visible lanes. */
export function xToTime(x: number, durationMs: number, scale: number, pan: number): number {
  if (!(durationMs > 0) || !(scale > 0)) return 0
  return Math.min(1, Math.max(0, (x - ORIGIN_INSET + pan) / (durationMs * scale)))
}

/** Thumb of the navigator: left edge and width as fractions of the content. */
export function navigatorThumb(pan: number, viewport: number, content: number): { left: number; width: number } {
  if (!(content > 0)) return { left: 0, width: 1 }
  const width = Math.min(1, Math.max(0.02, viewport / content))
  const left = Math.min(1, Math.max(0, pan / content))
  return { left, width }
}
