// The look of the node editor's focus mode, shared by the preferences' preview and the focus mode
// itself: whoever draws focus-mode text takes its style from `focusModeStyle`, so the preview always
// shows what the writing view will.

import { cssFontFamily } from '../viewers/shared/fileNames'

export const FOCUS_FONT_SIZE = { min: 12, max: 32, step: 1 } as const
export const FOCUS_LINE_HEIGHT = { min: 1, max: 2.5, step: 0.1 } as const

export interface FontChoice {
  /** What is stored in the setting. */
  value: string
  /** What the list shows; the value itself when absent. */
  label?: string
}

/** The system fonts offered for focus mode, in the order the list shows them. */
export const SYSTEM_FOCUS_FONTS: readonly FontChoice[] = [
  { value: 'Georgia' },
  { value: 'Palatino Linotype', label: 'Palatino' },
  { value: 'Times New Roman' },
  { value: 'Cambria' },
  { value: 'Baskerville' },
  { value: 'Garamond' },
  { value: 'Book Antiqua' },
  { value: 'Courier New' },
  { value: 'Helvetica Neue', label: 'Helvetica' },
  { value: 'Trebuchet MS' },
  { value: 'Verdana' },
  { value: 'Segoe UI' },
]

export interface FocusModeLook {
  background: string
  textColour: string
  font: string
  fontSize: number
  lineHeight: number
}

function clamp(value: number, range: { min: number; max: number }, fallback: number): number {
  return Number.isFinite(value) ? Math.min(range.max, Math.max(range.min, value)) : fallback
}

/** Inline style of focus-mode text. An empty font keeps the surrounding (serif) font. */
export function focusModeStyle(look: FocusModeLook): Record<string, string> {
  const style: Record<string, string> = {
    background: look.background,
    color: look.textColour,
    fontSize: clamp(look.fontSize, FOCUS_FONT_SIZE, 18) + 'px',
    lineHeight: String(clamp(look.lineHeight, FOCUS_LINE_HEIGHT, 1.8)),
  }
  if (look.font) style.fontFamily = cssFontFamily(look.font, 'serif')
  return style
}

/** Installed project font families for the "Installed" group: unique, sorted, never a system font twice. */
export function installedFocusFonts(families: readonly string[]): string[] {
  const system = new Set(SYSTEM_FOCUS_FONTS.map((f) => f.value))
  return [...new Set(families.filter((f) => f && !system.has(f)))].sort((a, b) => a.localeCompare(b))
}
