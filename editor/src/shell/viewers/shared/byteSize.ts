// Sizes of files and storage as people read them. The number is formatted here, in the interface language;
// the unit's wording comes from the catalogue (`viewers.size.*`), so a view writes t(`viewers.size.${unit}`, { n }).
import { formatDecimal } from '@/kit/catalogue/formats'

export type SizeUnit = 'B' | 'KB' | 'MB'

export interface SizeText {
  unit: SizeUnit
  n: string
}

const KB = 1024
const MB = 1024 * 1024

/** Bytes below 1 KB, one decimal below 1 MB, two decimals above (file sizes in the viewers' headers). */
export function fileSize(bytes: number, locale?: string): SizeText {
  const b = Number.isFinite(bytes) && bytes > 0 ? bytes : 0
  if (b < KB) return { unit: 'B', n: formatDecimal(Math.round(b), 0, locale) }
  if (b < MB) return { unit: 'KB', n: formatDecimal(b / KB, 1, locale) }
  return { unit: 'MB', n: formatDecimal(b / MB, 2, locale) }
}

/** Kilobytes with one decimal below 1 MB, megabytes with two above (audio files, storage used). */
export function kilobyteSize(bytes: number, locale?: string): SizeText {
  const b = Number.isFinite(bytes) && bytes > 0 ? bytes : 0
  if (b < MB) return { unit: 'KB', n: formatDecimal(b / KB, 1, locale) }
  return { unit: 'MB', n: formatDecimal(b / MB, 2, locale) }
}
