// Installed font files: the family name styles refer to, and the weight and style a file's base name
// carries ("Lora-700italic" is Lora at weight 700, italic).

export const FONT_EXTENSIONS = ['ttf', 'otf', 'woff', 'woff2']

export interface FontFileFace {
  weight: number
  italic: boolean
}

/** A trailing "-" + digits gives the weight, "italic" right after the digits (any case) marks italic. */
export function fontFaceOfBaseName(baseName: string): FontFileFace {
  const m = /-(\d+)(italic)?$/i.exec(baseName)
  if (!m) return { weight: 400, italic: false }
  return { weight: Number(m[1]), italic: m[2] !== undefined }
}

/** "700i" for weight 700 italic, "400" for a name without a weight. */
export function fontWeightLabel(face: FontFileFace): string {
  return `${face.weight}${face.italic ? 'i' : ''}`
}

/** The part of a file meta this module reads. */
export interface FontFileMeta {
  name: string
  extension: string
  containingPath: string[]
  props?: { fontFamily?: unknown }
}

export interface InstalledFontGroup {
  /** name of the folder holding the files */
  folder: string
  /** the folder as a project path */
  folderPath: string[]
  /** weights of every file, unique, sorted numerically, "i" for italic: "400, 700, 700i" */
  weights: string
  /** the family of the group's first file, used for its preview line */
  family: string
  files: FontFileMeta[]
}

export function isFontFile(meta: Pick<FontFileMeta, 'extension'>): boolean {
  return FONT_EXTENSIONS.includes(meta.extension.toLowerCase())
}

/** The family a font file is installed under: its recorded `fontFamily`, else its base name. */
export function fontFamilyOf(meta: FontFileMeta): string {
  return typeof meta.props?.fontFamily === 'string' && meta.props.fontFamily !== '' ? meta.props.fontFamily : meta.name
}

/** Font files grouped by their containing folder, in the order the folders first appear. */
export function groupInstalledFonts(metas: readonly FontFileMeta[]): InstalledFontGroup[] {
  const groups = new Map<string, InstalledFontGroup>()
  for (const meta of metas) {
    if (!isFontFile(meta)) continue
    const id = meta.containingPath.join('/')
    let group = groups.get(id)
    if (!group) {
      group = { folder: meta.containingPath.at(-1) ?? '', folderPath: [...meta.containingPath], weights: '', family: fontFamilyOf(meta), files: [] }
      groups.set(id, group)
    }
    group.files.push(meta)
  }
  for (const group of groups.values()) {
    const faces = group.files.map((f) => fontFaceOfBaseName(f.name))
    faces.sort((a, b) => a.weight - b.weight || Number(a.italic) - Number(b.italic))
    group.weights = [...new Set(faces.map(fontWeightLabel))].join(', ')
  }
  return [...groups.values()]
}

/** Every installed family name, unique, in index order: the choices of a style's font. */
export function installedFontFamilies(metas: readonly FontFileMeta[]): string[] {
  return [...new Set(metas.filter(isFontFile).map(fontFamilyOf))]
}
