// The CSS of text styles: the one text the game's style sheet receives, and the same rules for the
// editor's previews. The reveal engine gives every style tag's text the class "style-" + tag name;
// the base style is set on the game area "#app" so that it reaches all text.

import { stylesFromJson, type StyleRecord } from './styleRecord'
import { cssString } from '@/kit/gameText'

export interface StyleCssOptions {
  /** Replaces the style's own selector (previews apply a style to their own element). */
  selector?: string
}

/** The selector a style's rule has in a game. */
export function styleSelector(key: string): string {
  return key === 'base' ? '#app' : `.style-${key}`
}

/** A declaration as written in a rule: trimmed, without the trailing ";" that authors may type. */
function cleanDeclaration(declaration: string): string {
  return declaration.trim().replace(/;+\s*$/, '').trim()
}

function declarations(css: readonly string[] | undefined): string[] {
  return (css ?? []).map(cleanDeclaration).filter((d) => d !== '')
}

function rule(selector: string, decls: string[]): string {
  return `${selector} { ${decls.join('; ')}; }`
}

/** The rules of one style, joined by line breaks; "" when the style yields none. */
export function styleToCss(style: StyleRecord, options: StyleCssOptions = {}): string {
  const selector = options.selector ?? styleSelector(style.key)
  const rules: string[] = []
  const own: string[] = []
  if (style.key !== 'base') own.push('display: inline-block')
  if (style.font) own.push(`font-family: ${cssString(style.font, "'")}, serif`)
  own.push(...declarations(style.css))
  if (own.length > 0) rules.push(rule(selector, own))
  for (const group of style.groups ?? []) {
    const groupSelector = (group.selector ?? '').trim()
    const decls = declarations(group.css)
    if (groupSelector && decls.length > 0) rules.push(rule(selector + groupSelector, decls))
  }
  for (const animation of style.animations ?? []) {
    const name = (animation.key ?? '').trim()
    const body = (animation.animation ?? '').trim()
    if (name && body) rules.push(`@keyframes ${name} { ${body} }`)
  }
  return rules.join('\n')
}

/**
 * The CSS of every style, in list order, separated by blank lines (styles with no rules add nothing).
 * Takes the list as styles.json holds it: entries that are not style records are left out.
 */
export function stylesToCss(styles: readonly unknown[]): string {
  return stylesFromJson(styles)
    .map((s) => styleToCss(s))
    .filter((css) => css !== '')
    .join('\n\n')
}

/**
 * A style's declarations as an inline style object for showing a key "in its own look": each
 * declaration split at its first ":". For styles other than "base", the base style's font and
 * declarations come first so the card looks as the text would in the game.
 */
export function inlineStyleOf(style: StyleRecord, base?: StyleRecord): Record<string, string> {
  const out: Record<string, string> = {}
  const apply = (s: StyleRecord) => {
    if (s.font) out['font-family'] = `${cssString(s.font, "'")}, serif`
    for (const d of declarations(s.css)) {
      const colon = d.indexOf(':')
      if (colon <= 0) continue
      out[d.slice(0, colon).trim()] = d.slice(colon + 1).trim()
    }
  }
  if (base && style.key !== 'base') apply(base)
  apply(style)
  return out
}
