// The font viewer's sizes and specimen lines, and the family name a font file shows under.

import type { FileMeta } from '@/project/fileMetas'
import { baseNameOf } from '../shared/fileNames'

export const START_SIZE = 48
export const MIN_SIZE = 12
export const MAX_SIZE = 200
export const SIZE_STEP = 4
export const WATERFALL_SIZES = [12, 16, 20, 24, 32, 40, 56, 72, 96] as const

/** Specimen lines: glyphs, not words, so they are the same in every language. */
export const CHARACTER_SET = [' ABCDEFGHIJKLMNOPQRSTUVWXYZ ', ' abcdefghijklmnopqrstuvwxyz ', ' 0123456789 .,:;!?@#$%&*()[]{} '] as const

export function steppedSize(size: number, direction: 1 | -1): number {
  return Math.min(MAX_SIZE, Math.max(MIN_SIZE, size + direction * SIZE_STEP))
}

/** The family the project knows the font by (its index entry), else the file name without extension. */
export function fontFamilyFor(meta: Pick<FileMeta, 'props'> | undefined, fileName: string): string {
  const family = meta?.props?.fontFamily
  return typeof family === 'string' && family.trim() ? family : baseNameOf(fileName)
}
