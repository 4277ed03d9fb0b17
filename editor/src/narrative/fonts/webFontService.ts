// Talking to the public web-font service: stylesheet addresses for previews and downloads, reading
// the @font-face blocks it answers with, and installing a family's files into the project.
// The service is outside the editor: everything here fails as a value, never as a thrown error.

export const WEB_FONT_WEIGHTS = [100, 200, 300, 400, 500, 600, 700, 800, 900]
export const PREVIEW_FAMILY_LIMIT = 40

function familyParam(family: string): string {
  return encodeURIComponent(family).replace(/%20/g, '+')
}

function serviceBase(serviceUrl: string): string {
  return serviceUrl.replace(/\/+$/, '')
}

/** The stylesheet showing the given families at weight 400 (only the first 40 are asked for). */
export function previewStylesheetUrl(serviceUrl: string, families: readonly string[]): string | null {
  const wanted = families.slice(0, PREVIEW_FAMILY_LIMIT)
  if (wanted.length === 0) return null
  const params = wanted.map((f) => `family=${familyParam(f)}:wght@400`).join('&')
  return `${serviceBase(serviceUrl)}/css2?${params}&display=swap`
}

/** The stylesheet of one family with every weight 100-900, upright and italic. */
export function familyStylesheetUrl(serviceUrl: string, family: string): string {
  const tuples = [0, 1].flatMap((ital) => WEB_FONT_WEIGHTS.map((w) => `${ital},${w}`)).join(';')
  return `${serviceBase(serviceUrl)}/css2?family=${familyParam(family)}:ital,wght@${tuples}&display=swap`
}

export interface WebFontFace {
  url: string
  weight: number
  style: 'normal' | 'italic'
}

const FACE_BLOCK = /@font-face\s*\{[^}]*\}/g

/**
 * The faces of a stylesheet: the @font-face blocks right after a "latin" comment, or all blocks when
 * there are none; from each its first source, weight (default 400) and style (default normal);
 * only the first block of each weight and style is kept.
 */
export function parseFontFaces(css: string): WebFontFace[] {
  const latin = [...css.matchAll(/\/\*\s*latin\s*\*\/\s*(@font-face\s*\{[^}]*\})/g)].map((m) => m[1])
  const blocks = latin.length > 0 ? latin : (css.match(FACE_BLOCK) ?? [])
  const faces: WebFontFace[] = []
  const seen = new Set<string>()
  for (const block of blocks) {
    const src = /src\s*:\s*url\(\s*(['"]?)([^'")\s]+)\1\s*\)/.exec(block)
    if (!src) continue
    const weightText = /font-weight\s*:\s*(\d+)/.exec(block)?.[1]
    const weight = weightText ? Number(weightText) : 400
    const style = /font-style\s*:\s*italic/i.test(block) ? 'italic' : 'normal'
    const id = `${weight}/${style}`
    if (seen.has(id)) continue
    seen.add(id)
    faces.push({ url: src[2], weight, style })
  }
  return faces
}

/** "Lora-700italic.woff2": the family without whitespace, the weight, "italic" for italic faces. */
export function webFontFileName(family: string, face: Pick<WebFontFace, 'weight' | 'style'>): string {
  return `${family.replace(/\s+/g, '')}-${face.weight}${face.style === 'italic' ? 'italic' : ''}.woff2`
}

/** The reference stylesheet written beside the downloaded files. */
export function webFontReferenceCss(family: string, faces: readonly WebFontFace[]): string {
  return faces
    .map((face) =>
      [
        '@font-face {',
        `  font-family: '${family}';`,
        `  font-style: ${face.style};`,
        `  font-weight: ${face.weight};`,
        '  font-display: swap;',
        `  src: url('./${webFontFileName(family, face)}') format('woff2');`,
        '}',
      ].join('\n'),
    )
    .join('\n\n')
}

/** A failure with the catalogue key (under `fontsManager.`) and its placeholders. */
export interface WebFontProblem {
  key: 'error.unreachable' | 'error.serviceStatus' | 'error.noFontData' | 'error.fileFetch' | 'error.badFamily' | 'error.writeFailed'
  params?: Record<string, string | number>
}

export interface WebFontDownloadDeps {
  serviceUrl: string
  fetch: typeof globalThis.fetch
  /** Stores a file in the project (and indexes it); false when it could not be written. */
  saveFile(folder: string[], name: string, data: Uint8Array | string): Promise<boolean>
}

export type WebFontDownloadResult = { ok: true; folder: string[]; files: string[] } | { ok: false; problem: WebFontProblem }

/** Family names become folder and file names: refuse anything that could leave the fonts folder. */
export function isSafeFamilyName(family: string): boolean {
  const trimmed = family.trim()
  return trimmed !== '' && trimmed !== '.' && trimmed !== '..' && !/[\\/:*?"<>|\u0000-\u001f]/.test(family)
}

/** Downloads every weight and style of a family into assets/fonts/<family>/ with a reference stylesheet. */
export async function downloadWebFontFamily(family: string, deps: WebFontDownloadDeps): Promise<WebFontDownloadResult> {
  if (!isSafeFamilyName(family)) return { ok: false, problem: { key: 'error.badFamily', params: { family } } }
  const sheetUrl = familyStylesheetUrl(deps.serviceUrl, family)
  let css: string
  try {
    const response = await deps.fetch(sheetUrl)
    if (!response.ok) return { ok: false, problem: { key: 'error.serviceStatus', params: { status: response.status } } }
    css = await response.text()
  } catch {
    return { ok: false, problem: { key: 'error.unreachable', params: { url: deps.serviceUrl } } }
  }
  const faces = parseFontFaces(css)
  if (faces.length === 0) return { ok: false, problem: { key: 'error.noFontData' } }

  const folder = ['assets', 'fonts', family]
  const files: string[] = []
  for (const face of faces) {
    let address: URL
    try {
      address = new URL(face.url, sheetUrl)
    } catch {
      return { ok: false, problem: { key: 'error.noFontData' } }
    }
    // Only web addresses: a stylesheet must not make the editor read local or odd schemes.
    if (address.protocol !== 'https:' && address.protocol !== 'http:') return { ok: false, problem: { key: 'error.noFontData' } }
    let bytes: Uint8Array
    try {
      const response = await deps.fetch(address.href)
      if (!response.ok) return { ok: false, problem: { key: 'error.fileFetch', params: { status: response.status } } }
      bytes = new Uint8Array(await response.arrayBuffer())
    } catch {
      return { ok: false, problem: { key: 'error.unreachable', params: { url: address.origin } } }
    }
    const name = webFontFileName(family, face)
    if (!(await deps.saveFile(folder, name, bytes))) return { ok: false, problem: { key: 'error.writeFailed', params: { name } } }
    files.push(name)
  }
  const cssName = `${family.replace(/\s+/g, '')}.css`
  if (!(await deps.saveFile(folder, cssName, webFontReferenceCss(family, faces)))) {
    return { ok: false, problem: { key: 'error.writeFailed', params: { name: cssName } } }
  }
  files.push(cssName)
  return { ok: true, folder, files }
}
