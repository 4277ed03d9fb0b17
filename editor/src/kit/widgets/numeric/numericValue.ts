// The arithmetic of the numeric field: its bar, pointer positions and typed text.

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

/** How much of the bar is filled: (value − min) ÷ (max − min), kept within 0…1. */
export function barFraction(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0
  return clamp((value - min) / (max - min), 0, 1)
}

export function decimalsOf(step: number): number {
  const text = String(step)
  if (text.includes('e-')) return Number(text.split('e-')[1])
  const dot = text.indexOf('.')
  return dot < 0 ? 0 : text.length - dot - 1
}

/** Rounds to a multiple of the step, written with no more decimals than the step has. */
export function roundToStep(value: number, step: number): number {
  if (!(step > 0)) return value
  return Number((Math.round(value / step) * step).toFixed(decimalsOf(step)))
}

/** The value for a pointer at `ratio` (0 at the bar's left end, 1 at its right end). */
export function valueAtRatio(ratio: number, min: number, max: number, step: number): number {
  return clamp(roundToStep(min + clamp(ratio, 0, 1) * (max - min), step), min, max)
}

/** Fine dragging: a tenth of the range per bar width moved since Shift was pressed. */
export function fineDragValue(startValue: number, dx: number, barWidth: number, min: number, max: number, step: number): number {
  if (!(barWidth > 0)) return startValue
  return clamp(roundToStep(startValue + (0.1 * (max - min) * dx) / barWidth, step), min, max)
}

/** Typed text as a number, unclamped; an empty or invalid entry gives 0. */
export function parseTyped(text: string): number {
  const n = Number(text.trim().replace(',', '.'))
  return text.trim() !== '' && Number.isFinite(n) ? n : 0
}

/** The value as the box shows it: at most `decimals` decimals, no trailing zeros. */
export function formatShown(value: number, decimals: number): string {
  return Number.isFinite(value) ? String(Number(value.toFixed(decimals))) : '0'
}
