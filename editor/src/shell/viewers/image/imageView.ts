// The image viewer's zoom and pan: a picture at its natural size, centred on the canvas, moved by the
// pan offset and scaled by the zoom around its own centre.

export const MIN_ZOOM = 0.05
export const MAX_ZOOM = 16
/** One zoom step multiplies by 1 + STEP (in) or 1 − STEP (out). */
export const ZOOM_STEP = 0.15
export const PRESET_ZOOMS = [0.25, 0.5, 1, 2, 4] as const
/** Room kept free around a fitted picture, in pixels (both sides together). */
export const FIT_MARGIN = 32

const VIDEO_EXTENSIONS = new Set(['mp4', 'webm', 'ogv'])

export interface View {
  zoom: number
  panX: number
  panY: number
}

export interface Size {
  w: number
  h: number
}

export function isVideoExtension(extension: string): boolean {
  return VIDEO_EXTENSIONS.has(extension.toLowerCase())
}

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return 1
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom))
}

export function steppedZoom(zoom: number, direction: 1 | -1): number {
  return clampZoom(zoom * (direction > 0 ? 1 + ZOOM_STEP : 1 - ZOOM_STEP))
}

/**
 * The view at `zoom`, keeping the picture point under `pointer` where it is. `pointer` is measured
 * from the canvas centre; zooming around the centre is `pointer` (0, 0).
 */
export function zoomAround(view: View, zoom: number, pointer: { x: number; y: number } = { x: 0, y: 0 }): View {
  const next = clampZoom(zoom)
  const ratio = next / view.zoom
  return {
    zoom: next,
    panX: pointer.x + (view.panX - pointer.x) * ratio,
    panY: pointer.y + (view.panY - pointer.y) * ratio,
  }
}

/** The whole picture inside the canvas, never enlarged beyond its natural size. */
export function fittedView(canvas: Size, natural: Size): View {
  if (natural.w <= 0 || natural.h <= 0) return { zoom: 1, panX: 0, panY: 0 }
  const zoom = Math.min(1, (canvas.w - FIT_MARGIN) / natural.w, (canvas.h - FIT_MARGIN) / natural.h)
  return { zoom: clampZoom(zoom), panX: 0, panY: 0 }
}

/** The zoom as a whole percentage, as the toolbar shows it and presets compare it. */
export function zoomPercent(zoom: number): number {
  return Math.round(zoom * 100)
}
