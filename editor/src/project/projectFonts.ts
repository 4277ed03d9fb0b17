// Fonts of the open project, made available to the editor page under their family names. Each font
// file becomes an @font-face rule (pointing at an object URL of its bytes) in one style element, so
// views that render in frames of their own can copy the rules.

import { cssString } from '@/kit/gameText'

export const INSTALLED_FACES_ID = 'project-installed-faces'

const installed = new Map<string, string>()

function styleElement(): HTMLStyleElement {
  let el = document.getElementById(INSTALLED_FACES_ID) as HTMLStyleElement | null
  if (!el) {
    el = document.createElement('style')
    el.id = INSTALLED_FACES_ID
    document.head.appendChild(el)
  }
  return el
}

/** Whether a face of that family is known to the page, from this project or anywhere else. */
export function isFontRegistered(family: string): boolean {
  if (installed.has(family)) return true
  const fonts = typeof document !== 'undefined' ? (document.fonts as FontFaceSet | undefined) : undefined
  if (!fonts || typeof fonts.forEach !== 'function') return false
  let found = false
  fonts.forEach((face) => {
    if (face.family.replace(/^["']|["']$/g, '') === family) found = true
  })
  return found
}

/** Adds the font under `family` unless a font of that family is registered already. */
export function installFont(family: string, bytes: Uint8Array): boolean {
  if (typeof document === 'undefined' || isFontRegistered(family)) return false
  const url = URL.createObjectURL(new Blob([bytes.slice()]))
  installed.set(family, url)
  styleElement().appendChild(document.createTextNode(`@font-face { font-family: ${cssString(family)}; src: url(${cssString(url)}); font-display: swap; }\n`))
  return true
}

export function installedFontFamilies(): string[] {
  return [...installed.keys()]
}

/** Removes every face the project added and its style element. */
export function removeProjectFonts(): void {
  for (const url of installed.values()) URL.revokeObjectURL(url)
  installed.clear()
  if (typeof document !== 'undefined') document.getElementById(INSTALLED_FACES_ID)?.remove()
}
