// The preview's style sheet, built from the project's text styles. Unlike the game's sheet, "base" is
// a class like any other here, and styled spans are not made inline blocks by the rule itself (the
// preview sets that on each word).

import type { StyleRecord } from '../styles/styleRecord'

export interface FontLink {
  id: string
  href: string
}

export interface PreviewStyleSheet {
  css: string
  fonts: FontLink[]
}

const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((s): s is string => typeof s === 'string' && s.trim() !== '') : [])

// A font or key from styles.json must not close the quote or rule it is written into.
const safeFamily = (font: string) => font.replace(/['"\\{}<>;]/g, '').trim()
const safeName = (s: string) => s.replace(/[^\w-]/g, '')

export function fontLinkId(family: string): string {
  return 'gfont-' + family.toLowerCase().replace(/\s+/g, '-')
}

export function previewStyleSheet(styles: readonly StyleRecord[], serviceUrl: string): PreviewStyleSheet {
  const rules: string[] = []
  const fonts: FontLink[] = []
  const base = serviceUrl.replace(/\/+$/, '')
  for (const style of styles) {
    if (!style || typeof style.key !== 'string') continue
    const selector = '.doravizo-' + safeName(style.key)
    const declarations: string[] = []
    const family = typeof style.font === 'string' ? safeFamily(style.font) : ''
    if (family) {
      const id = fontLinkId(family)
      if (!fonts.some((f) => f.id === id)) fonts.push({ id, href: `${base}/css2?family=${encodeURIComponent(family)}&display=swap` })
      declarations.push(`font-family: '${family}', serif`)
    }
    declarations.push(...strings(style.css))
    if (declarations.length) rules.push(`${selector} { ${declarations.join('; ')}; }`)
    for (const group of Array.isArray(style.groups) ? style.groups : []) {
      const css = strings(group?.css)
      if (typeof group?.selector === 'string' && group.selector && css.length) rules.push(`${selector}${group.selector} { ${css.join('; ')}; }`)
    }
  }
  for (const style of styles) {
    for (const anim of Array.isArray(style?.animations) ? style.animations : []) {
      if (anim && typeof anim.key === 'string' && typeof anim.animation === 'string' && safeName(anim.key)) rules.push(`@keyframes ${safeName(anim.key)} { ${anim.animation} }`)
    }
  }
  return { css: rules.join('\n'), fonts }
}

/** Puts the sheet into the page: one marked style element replaces the last, each font link is added once. */
export function installStyleSheet(doc: Document, sheet: PreviewStyleSheet): void {
  doc.head.querySelector('style[data-doravizo-styles="true"]')?.remove()
  const el = doc.createElement('style')
  el.setAttribute('data-doravizo-styles', 'true')
  el.textContent = sheet.css
  doc.head.append(el)
  for (const font of sheet.fonts) {
    if (doc.getElementById(font.id)) continue
    const link = doc.createElement('link')
    link.id = font.id
    link.rel = 'stylesheet'
    link.href = font.href
    doc.head.append(link)
  }
}

export function removeStyleSheet(doc: Document): void {
  doc.head.querySelector('style[data-doravizo-styles="true"]')?.remove()
}
