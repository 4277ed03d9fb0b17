// The families of the public web-font service that the fonts manager offers (the service's published
// list with each family's category), loaded when the download tab is first shown.

export type WebFontCategory = 'sans-serif' | 'serif' | 'display' | 'handwriting' | 'monospace'
export const WEB_FONT_CATEGORIES: WebFontCategory[] = ['sans-serif', 'serif', 'display', 'handwriting', 'monospace']

export interface WebFontFamily {
  family: string
  category: WebFontCategory
}

let loaded: Promise<WebFontFamily[]> | null = null

export function loadWebFontCatalogue(): Promise<WebFontFamily[]> {
  loaded ??= import('./webFontCatalogue.json').then((mod) => {
    const rows = (mod as unknown as { default: string[][] }).default
    return rows.map(([family, category]) => ({ family, category: category as WebFontCategory }))
  })
  return loaded
}

/** The families whose name contains the search text (any case), of one category or all. */
export function filterWebFonts(all: readonly WebFontFamily[], search: string, category: WebFontCategory | 'all'): WebFontFamily[] {
  const q = search.trim().toLowerCase()
  return all.filter((f) => (category === 'all' || f.category === category) && (!q || f.family.toLowerCase().includes(q)))
}
