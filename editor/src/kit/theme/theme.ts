import type { Theme } from '../settings/settingDefaults'

/** Puts the theme on the document root, where the palette's custom properties pick it up. */
export function applyTheme(theme: Theme): void {
  if (typeof document === 'undefined') return
  document.documentElement.dataset.theme = theme === 'light' ? 'light' : 'dark'
}
