// The open project's fonts, made available to the editor page under their family names. The file
// index store says which fonts there are and holds object URLs of their bytes; here each becomes an
// @font-face rule in one style element, so views that render in frames of their own can copy the
// rules. A family the page knows from elsewhere (a font viewer, the editor's own fonts) is left alone.

import { watch, type WatchStopHandle } from 'vue'
import type { Pinia } from 'pinia'
import { cssString } from '@/kit/gameText'
import { useFileIndexStore, type ProjectFont } from '@/project/fileIndexStore'

export const INSTALLED_FACES_ID = 'project-installed-faces'

/** Family to the URL its rule points at, for the faces this module added. */
const installed = new Map<string, string>()

function familyOf(face: FontFace): string {
  return face.family.replace(/^["']|["']$/g, '')
}

/** Whether a face of that family is known to the page, from this project or anywhere else. */
export function isFontRegistered(family: string): boolean {
  if (installed.has(family)) return true
  const fonts = typeof document !== 'undefined' ? (document.fonts as FontFaceSet | undefined) : undefined
  if (!fonts || typeof fonts.forEach !== 'function') return false
  let found = false
  fonts.forEach((face) => {
    if (familyOf(face) === family) found = true
  })
  return found
}

function faceRule(family: string, url: string): string {
  return `@font-face { font-family: ${cssString(family)}; src: url(${cssString(url)}); font-display: swap; }\n`
}

/**
 * Makes the page's project faces match `fonts`: faces of families that left the list go, a changed
 * URL replaces the old one, and new families are added unless the page knows them already. The style element exists
 * only while it holds a rule.
 */
export function installProjectFonts(fonts: readonly ProjectFont[]): void {
  if (typeof document === 'undefined') return
  const wanted = new Map(fonts.map((f) => [f.family, f.url]))
  // The page's font set still lists the faces of the current rules, so a family of ours is never
  // taken for one that came from elsewhere.
  const ours = new Set(installed.keys())
  installed.clear()
  for (const [family, url] of wanted) {
    if (ours.has(family) || !isFontRegistered(family)) installed.set(family, url)
  }
  let el = document.getElementById(INSTALLED_FACES_ID) as HTMLStyleElement | null
  if (installed.size === 0) {
    el?.remove()
    return
  }
  if (!el) {
    el = document.createElement('style')
    el.id = INSTALLED_FACES_ID
    document.head.appendChild(el)
  }
  const rules = [...installed].map(([family, url]) => faceRule(family, url)).join('')
  // Rewriting equal rules would make the page load the faces again.
  if (el.textContent !== rules) el.textContent = rules
}

/** Keeps the page's project faces in step with the file index store from now on. */
export function watchProjectFonts(pinia: Pinia): WatchStopHandle {
  const index = useFileIndexStore(pinia)
  return watch(() => index.projectFonts, installProjectFonts, { immediate: true })
}
