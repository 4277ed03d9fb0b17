// Sizes of files and storage as people read them. The number is formatted here; the unit's wording
// comes from the catalogue (`viewers.size.*`), so a view writes t(`viewers.size.${unit}`, { n }).

export type SizeUnit = 'B' | 'KB' | 'MB'

export interface SizeText {
  unit: SizeUnit
  n: string
}

const KB = 1024
const MB = 1024 * 1024

/** Bytes below 1 KB, one decimal below 1 MB, two decimals above (file sizes in the viewers' headers). */
export function fileSize(bytes: number): SizeText {
  const b = Number.isFinite(bytes) && bytes > 0 ? bytes : 0
  if (b < KB) return { unit: 'B', n: String(Math.round(b)) }
  if (b < MB) return { unit: 'KB', n: (b / KB).toFixed(1) }
  return { unit: 'MB', n: (b / MB).toFixed(2) }
}

/** Kilobytes with one decimal below 1 MB, megabytes with two above (audio files, storage used). */
export function kilobyteSize(bytes: number): SizeText {
  const b = Number.isFinite(bytes) && bytes > 0 ? bytes : 0
  if (b < MB) return { unit: 'KB', n: (b / KB).toFixed(1) }
  return { unit: 'MB', n: (b / MB).toFixed(2) }
}
