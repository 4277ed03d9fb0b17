import { fileExtension } from '@/project/fileKinds'

/** The last segment of a project path. */
export function fileNameOf(path: readonly string[]): string {
  return path[path.length - 1] ?? ''
}

/** The file name without its last extension ("Intro.final.ttf" gives "Intro.final"). */
export function baseNameOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot > 0 ? fileName.slice(0, dot) : fileName
}

/** The extension in capitals for a status bar; `fallback` when the name has none. */
export function extensionLabel(fileName: string, fallback = ''): string {
  return fileExtension(fileName).toUpperCase() || fallback
}

/** A family name as a CSS string, quotes and backslashes escaped, so no name can end the declaration. */
export function cssFontFamily(family: string, fallback: string): string {
  const quoted = '"' + family.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/[\n\r\f]/g, ' ') + '"'
  return `${quoted}, ${fallback}`
}
