/** Bottom panel heights: default and the range the drag handle keeps them in. */
export const FILE_BROWSER_HEIGHT = { initial: 240, min: 120, max: 600 }
export const ANIMATION_WINDOW_HEIGHT = { initial: 280, min: 160, max: 600 }

export function clampPanelHeight(height: unknown, limits: { initial: number; min: number; max: number }): number {
  const h = typeof height === 'number' && Number.isFinite(height) ? height : limits.initial
  return Math.min(limits.max, Math.max(limits.min, h))
}
