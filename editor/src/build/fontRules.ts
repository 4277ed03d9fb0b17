import { cssString, cssUrl } from '@/kit/gameText'
import { extensionOf, withoutExtension } from './buildNames'
import type { CollectedAsset } from './buildTypes'

const FORMATS: Record<string, string> = { ttf: 'truetype', otf: 'opentype', woff: 'woff', woff2: 'woff2' }

/**
 * One @font-face rule for a font file. The family is the stored base name (styles name fonts by
 * it); weight and style come from a "-700" or "-700italic" ending.
 */
export function fontFaceRule(asset: CollectedAsset): string | null {
  const ext = extensionOf(asset.originalName)
  if (!ext) return null
  const family = withoutExtension(asset.originalName)
  const suffix = /-(\d+)(italic)?$/i.exec(family)
  const weight = suffix ? suffix[1] : '400'
  const italic = (suffix && suffix[2] !== undefined) || /italic$/i.test(family)
  const format = FORMATS[ext] ?? ext
  return [
    '@font-face {',
    `\tfont-family: ${cssString(family)};`,
    `\tsrc: ${cssUrl(`assets/${asset.relativePath}`)} format(${cssString(format)});`,
    `\tfont-weight: ${weight};`,
    `\tfont-style: ${italic ? 'italic' : 'normal'};`,
    '}',
  ].join('\n')
}

export function buildFontRules(assets: readonly CollectedAsset[]): string {
  return assets
    .filter((a) => a.kind === 'font')
    .map(fontFaceRule)
    .filter((r): r is string => r !== null)
    .join('\n\n')
}
