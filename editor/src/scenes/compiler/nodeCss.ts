import type { SceneNode } from '../sceneTypes'
import { cssAnimationName, cssNumber, cssUnit, cssValue, isContainedCss } from './cssText'
import { cssIdent, cssString, cssUrl } from '@/kit/gameText'
import { buildPath } from './names'

export interface TextStyle {
  key: string
  font?: string
  css?: string[]
  groups?: { selector: string; css: string[] }[]
  animations?: { key: string; animation: string }[]
}

/** Collects problems with author CSS that the compile leaves out instead of writing broken CSS. */
export class CssIssues {
  readonly warnings: string[] = []
  drop(where: string, what: string, text: unknown): void {
    this.warnings.push(`${where}: ${what} left out because it would break the style sheet: ${String(text)}`)
  }
}

export const nodeClass = (id: string) => `scene-${id}`
export const rootClass = (sceneName: string) => `${sceneName}-container`
export const stateClass = (base: string, state: string) => `${base}--${state}`

export function rule(selector: string, declarations: string[]): string {
  return `${selector} {\n${declarations.map((d) => `  ${d}`).join('\n')}\n}`
}

const has = (v: unknown) => v !== undefined && v !== null && v !== ''
const isSet = (v: unknown) => has(v) && v !== 0 && v !== false

/** An author's declaration list entry: trimmed, ";" added, empty ones skipped, unsafe ones dropped. */
export function authorDeclarations(entries: unknown, where: string, issues: CssIssues): string[] {
  if (!Array.isArray(entries)) return []
  const out: string[] = []
  for (const raw of entries) {
    if (typeof raw !== 'string') continue
    const text = raw.trim()
    if (!text) continue
    if (!isContainedCss(text, { semicolons: true })) {
      issues.drop(where, 'declaration', text)
      continue
    }
    out.push(text.endsWith(';') ? text : `${text};`)
  }
  return out
}

/** Rules for "Advanced" groups: the base selector directly followed by each entry's selector. */
export function groupRules(baseSelector: string, groups: unknown, where: string, issues: CssIssues): string[] {
  if (!Array.isArray(groups)) return []
  const out: string[] = []
  for (const g of groups as { selector?: unknown; css?: unknown }[]) {
    if (!g || typeof g.selector !== 'string' || !g.selector) continue
    const decls = authorDeclarations(g.css, where, issues)
    if (!decls.length) continue
    if (!isContainedCss(g.selector) || /[{};]/.test(g.selector)) {
      issues.drop(where, 'selector', g.selector)
      continue
    }
    out.push(rule(`${baseSelector}${g.selector}`, decls))
  }
  return out
}

export function stateRules(baseClass: string, states: unknown, where: string, issues: CssIssues): string[] {
  if (!Array.isArray(states)) return []
  const out: string[] = []
  for (const s of states as { name?: unknown; css?: unknown }[]) {
    if (!s || typeof s.name !== 'string' || !s.name) continue
    const decls = authorDeclarations(s.css, where, issues)
    if (decls.length) out.push(rule(`.${cssIdent(stateClass(baseClass, s.name))}`, decls))
  }
  return out
}

export function keyframesRules(animations: unknown, where: string, issues: CssIssues): string[] {
  if (!Array.isArray(animations)) return []
  const out: string[] = []
  for (const a of animations as { key?: unknown; animation?: unknown }[]) {
    if (!a || !a.key || typeof a.animation !== 'string' || !a.animation.trim()) continue
    const name = cssAnimationName(a.key)
    if (!name || !isContainedCss(a.animation, { blocks: true })) {
      issues.drop(where, 'animation', a.key)
      continue
    }
    out.push(`@keyframes ${name} { ${a.animation.trim()} }`)
  }
  return out
}

/** Reads a prop as a CSS value; a value that would escape its declaration is reported and skipped. */
function valueOf(node: SceneNode, prop: string, issues: CssIssues): string | null {
  const raw = node.props[prop]
  if (!has(raw)) return null
  const v = cssValue(raw)
  if (v === null) issues.drop(`Node "${node.id}"`, prop, raw)
  return v
}

export function rootCss(root: SceneNode, sceneName: string, issues: CssIssues): string[] {
  const cls = rootClass(sceneName)
  const where = 'Scene root'
  const p = root.props ?? {}
  const decls = ['position: absolute;', 'inset: 0;', 'overflow: visible;', 'pointer-events: none;']
  const bg = valueOf(root, 'bgColor', issues)
  if (bg) decls.push(`background-color: ${bg};`)
  if (typeof p.bgImage === 'string' && p.bgImage) {
    decls.push(`background-image: ${cssUrl(buildPath(p.bgImage))};`, 'background-size: cover;', 'background-position: center;')
  }
  decls.push(...authorDeclarations(p.css, where, issues))
  return [
    rule(`.${cssIdent(cls)}`, decls),
    ...groupRules(`.${cssIdent(cls)}`, p.groups, where, issues),
    ...keyframesRules(p.animations, where, issues),
    ...stateRules(cls, p.states, where, issues),
  ]
}

export function transformParts(node: SceneNode): string[] {
  const parts: string[] = []
  const rotation = cssNumber(node.rotation, 0)
  const scaleX = cssNumber(node.scaleX, 1)
  const scaleY = cssNumber(node.scaleY, 1)
  const skewX = cssNumber(node.skewX, 0)
  const skewY = cssNumber(node.skewY, 0)
  if (rotation !== 0) parts.push(`rotate(${rotation}deg)`)
  if (scaleX !== 1 || scaleY !== 1) parts.push(`scale(${scaleX}, ${scaleY})`)
  if (skewX !== 0) parts.push(`skewX(${skewX}deg)`)
  if (skewY !== 0) parts.push(`skewY(${skewY}deg)`)
  return parts
}

export function isNineSlice(node: SceneNode): boolean {
  return node.type === 'image' && node.props.nineslice === true
}

export function isTiled(node: SceneNode): boolean {
  return node.type === 'image' && !isNineSlice(node) && node.props.objectFit === 'tile'
}

/** Where a project file is found: its path inside the game, or (in the editor's canvas) a file URL. */
export type UrlOf = (path: unknown) => string

/** The declarations a node's type adds to its block. */
export function typeDeclarations(node: SceneNode, styles: Map<string, TextStyle>, issues: CssIssues, urlOf: UrlOf = buildPath): string[] {
  const p = node.props
  const d: string[] = []
  const v = (prop: string) => valueOf(node, prop, issues)
  switch (node.type) {
    case 'container': {
      const background = v('background')
      if (background) d.push(`background: ${background};`)
      const radius = cssNumber(p.borderRadius, 0)
      if (radius !== 0) d.push(`border-radius: ${radius}px;`)
      d.push(`overflow: ${v('overflow') ?? 'visible'};`)
      const borderWidth = cssNumber(p.borderWidth, 0)
      if (borderWidth !== 0) d.push(`border: ${borderWidth}px solid ${v('borderColor') ?? '#fff'};`)
      if (has(p.layout) && p.layout !== 'none') {
        if (p.layout === 'grid') {
          d.push('display: grid;', `grid-template-columns: repeat(${cssNumber(p.gridColumns, 3)}, 1fr);`)
        } else {
          d.push('display: flex;', p.layout === 'column' ? 'flex-direction: column;' : 'flex-direction: row;')
          if (p.wrap) d.push('flex-wrap: wrap;')
        }
        const padding = cssNumber(p.padding, 0)
        const gap = cssNumber(p.gap, 0)
        if (padding !== 0) d.push(`padding: ${padding}px;`)
        if (gap !== 0) d.push(`gap: ${gap}px;`)
        const align = v('alignItems')
        const justify = v('justifyContent')
        if (align) d.push(`align-items: ${align};`)
        if (justify) d.push(`justify-content: ${justify};`)
      }
      break
    }
    case 'text': {
      const family = v('fontFamily')
      if (family) d.push(`font-family: ${family};`)
      if (isSet(p.fontSize)) d.push(`font-size: ${cssNumber(p.fontSize, 20)}px;`)
      if (isSet(p.fontWeight)) d.push(`font-weight: ${cssNumber(p.fontWeight, 400)};`)
      const fontStyle = v('fontStyle')
      if (fontStyle && fontStyle !== 'normal') d.push(`font-style: ${fontStyle};`)
      const color = v('color')
      if (color) d.push(`color: ${color};`)
      const align = v('textAlign')
      if (align) d.push(`text-align: ${align};`)
      if (isSet(p.lineHeight)) d.push(`line-height: ${cssNumber(p.lineHeight, 1.55)};`)
      if (isSet(p.letterSpacing)) d.push(`letter-spacing: ${cssNumber(p.letterSpacing, 0)}em;`)
      d.push('white-space: pre-line;')
      const style = typeof p.styleKey === 'string' && p.styleKey ? styles.get(p.styleKey) : undefined
      if (style) {
        if (style.font) d.push(`font-family: ${cssString(style.font)}, serif;`)
        d.push(...authorDeclarations(style.css, `Style "${style.key}"`, issues))
      }
      break
    }
    case 'image': {
      const src = urlOf(p.src)
      if (isNineSlice(node)) {
        if (src) {
          const [t, r, b, l] = ['sliceTop', 'sliceRight', 'sliceBottom', 'sliceLeft'].map((k) => cssNumber(p[k], 10))
          d.push(
            `border-image-source: ${cssUrl(src)};`,
            `border-image-slice: ${t} ${r} ${b} ${l}${p.fill === false ? '' : ' fill'};`,
            `border-image-width: ${t}px ${r}px ${b}px ${l}px;`,
            `border-image-repeat: ${v('borderRepeat') ?? 'stretch'};`,
            'border-image-outset: 0;',
          )
        }
        d.push('background: transparent;')
      } else if (isTiled(node)) {
        d.push('display: block;')
        if (src) d.push(`background-image: ${cssUrl(src)};`)
        d.push('background-repeat: repeat;', 'background-size: auto;')
      } else {
        d.push('display: block;')
        const fit = v('objectFit')
        if (fit) d.push(`object-fit: ${fit};`)
      }
      break
    }
    case 'video': {
      d.push('display: block;')
      const fit = v('objectFit')
      if (fit) d.push(`object-fit: ${fit};`)
      break
    }
    case 'button': {
      const fit = p.objectFit === 'fill' ? '100% 100%' : p.objectFit === 'none' ? 'auto' : (v('objectFit') ?? 'contain')
      d.push(
        'display: block;',
        'cursor: pointer;',
        'border: none; background-color: transparent; padding: 0;',
        '-webkit-appearance: none; appearance: none;',
        'font: inherit;',
        'color: inherit;',
        'background-repeat: no-repeat;',
        'background-position: center;',
        `background-size: ${fit};`,
      )
      break
    }
    case 'slider':
      if (has(p.trackSrc) || has(p.handleSrc)) d.push('-webkit-appearance: none; appearance: none;')
      d.push(p.disabled ? 'cursor: not-allowed;' : 'cursor: pointer;')
      if (p.disabled) d.push('opacity: 0.45; pointer-events: none;')
      break
    case 'checkbox':
      d.push('display: flex; align-items: center; gap: 8px;', `cursor: ${p.disabled ? 'not-allowed' : 'pointer'}; user-select: none;`)
      if (p.disabled) d.push('opacity: 0.45; pointer-events: none;')
      break
    case 'scene':
      d.push(`overflow: ${v('overflow') ?? 'visible'};`)
      break
    case 'textinput': {
      d.push('box-sizing: border-box;', 'background: rgba(255,255,255,0.08);', 'border: 1px solid rgba(255,255,255,0.2);', 'border-radius: 4px;')
      const color = v('color')
      if (color) d.push(`color: ${color};`)
      d.push(p.multiline ? 'padding: 6px 8px;' : 'padding: 0 8px;')
      if (has(p.fontFamily)) d.push(`font-family: ${cssString(String(p.fontFamily))}, sans-serif;`)
      const size = cssNumber(p.fontSize, 0) || 13
      d.push(`font-size: ${size}px; outline: none; resize: none;`)
      d.push(`overflow: ${v('overflow') ?? 'hidden'};`)
      if (p.disabled) d.push('opacity: 0.45; pointer-events: none; cursor: not-allowed;')
      break
    }
    default:
      break
  }
  return d
}

/** The node's own block: box, transform, type declarations, author declarations. */
export function nodeBlock(node: SceneNode, laidOut: boolean, styles: Map<string, TextStyle>, issues: CssIssues): string {
  const d: string[] = []
  d.push(['scene', 'scene3d', 'spine'].includes(node.type) ? 'pointer-events: none;' : 'pointer-events: auto;')
  if (laidOut) d.push('position: relative;', 'flex-shrink: 0;')
  else d.push('position: absolute;', `left: ${cssNumber(node.x, 0)}${cssUnit(node.xUnit)};`, `top: ${cssNumber(node.y, 0)}${cssUnit(node.yUnit)};`)
  d.push(`width: ${cssNumber(node.w, 0)}${cssUnit(node.wUnit)};`, `height: ${cssNumber(node.h, 0)}${cssUnit(node.hUnit)};`)
  const opacity = cssNumber(node.opacity, 1)
  if (opacity < 1) d.push(`opacity: ${opacity};`)
  const z = cssNumber(node.zIndex, 0)
  if (z !== 0) d.push(`z-index: ${z};`)
  const transform = transformParts(node)
  if (transform.length) d.push(`transform: ${transform.join(' ')};`)
  const ox = cssNumber(node.originX, 50)
  const oy = cssNumber(node.originY, 50)
  if (ox !== 50 || oy !== 50) d.push(`transform-origin: ${ox}% ${oy}%;`)
  if (node.userSelect !== false) d.push('user-select: none;')
  d.push(...typeDeclarations(node, styles, issues))
  d.push(...authorDeclarations(node.props.css, `Node "${node.id}"`, issues))
  return rule(`.${cssIdent(nodeClass(node.id))}`, d)
}

export function maskFit(objectFit: unknown): { size: string; repeat: string; position: string } {
  switch (objectFit) {
    case 'cover':
      return { size: 'cover', repeat: 'no-repeat', position: 'center' }
    case 'fill':
      return { size: '100% 100%', repeat: 'no-repeat', position: 'center' }
    case 'none':
      return { size: 'auto', repeat: 'no-repeat', position: 'center' }
    case 'tile':
      return { size: 'auto', repeat: 'repeat', position: '0% 0%' }
    default:
      return { size: 'contain', repeat: 'no-repeat', position: 'center' }
  }
}

export function maskDeclarations(image: SceneNode, urlOf: UrlOf = buildPath): string {
  const url = cssUrl(urlOf(image.props.src))
  const { size, repeat, position } = maskFit(image.props.objectFit)
  const both = (prop: string, value: string) => `-webkit-${prop}: ${value}; ${prop}: ${value};`
  if (image.props.maskMode === 'exclude') {
    return [
      both('mask-image', `${url}, linear-gradient(#000, #000)`),
      both('mask-size', `${size}, 100% 100%`),
      both('mask-repeat', `${repeat}, no-repeat`),
      both('mask-position', `${position}, center`),
      'mask-composite: add, exclude;',
      '-webkit-mask-composite: source-over, xor;',
    ].join(' ')
  }
  return [both('mask-image', url), both('mask-size', size), both('mask-repeat', repeat), both('mask-position', position)].join(' ')
}

/** An image that masks another node: not nine-slice, a known mask mode, a target and a picture. */
export function isMaskingImage(node: SceneNode): boolean {
  const p = node.props
  return (
    node.type === 'image' &&
    !isNineSlice(node) &&
    (p.maskMode === 'add' || p.maskMode === 'exclude') &&
    typeof p.maskTargetId === 'string' &&
    p.maskTargetId !== '' &&
    typeof p.src === 'string' &&
    p.src !== ''
  )
}

export const maskLayerClass = (targetId: string, imageId: string) => `scene-${targetId}-mask-${imageId}`

/** Rules that follow a node's block (style extras, groups, states, pseudo-elements, mask layer). */
export function afterBlockRules(node: SceneNode, styles: Map<string, TextStyle>, issues: CssIssues): string[] {
  const p = node.props
  const cls = nodeClass(node.id)
  const sel = `.${cssIdent(cls)}`
  const where = `Node "${node.id}"`
  const out: string[] = []
  if (node.type === 'text' && typeof p.styleKey === 'string' && styles.has(p.styleKey)) {
    const style = styles.get(p.styleKey)!
    out.push(...groupRules(sel, style.groups, `Style "${style.key}"`, issues))
    out.push(...keyframesRules(style.animations, `Style "${style.key}"`, issues))
  }
  out.push(...groupRules(sel, p.groups, where, issues))
  out.push(...stateRules(cls, p.states, where, issues))
  if (node.type === 'slider') {
    if (has(p.trackSrc)) out.push(`${sel}::-webkit-slider-runnable-track { background: ${cssUrl(buildPath(p.trackSrc))} center/100% 100% no-repeat; }`)
    if (has(p.handleSrc)) {
      out.push(
        `${sel}::-webkit-slider-thumb { -webkit-appearance: none; width: 24px; height: 24px; background: ${cssUrl(buildPath(p.handleSrc))} center/contain no-repeat; border: none; margin-top: -10px; }`,
      )
    }
  }
  if (node.type === 'button') out.push(`${sel}::-moz-focus-inner { border: 0; padding: 0; }`)
  if (node.type === 'textinput' && has(p.placeholderColor)) {
    const colour = valueOf(node, 'placeholderColor', issues)
    if (colour) out.push(`${sel}::placeholder { color: ${colour}; }`)
  }
  return out
}
