import type { SceneNode } from '../sceneTypes'
import { childrenOf } from '../sceneTree'
import type { ClipSet } from '../animation/clipModel'
import { animatorLayers, hasEnabledTrack } from '../animation/animatorLayers'
import { cssIdent, cssNumber, cssString, cssUrl } from '../compiler/cssText'
import {
  authorDeclarations,
  CssIssues,
  groupRules,
  isMaskingImage,
  keyframesRules,
  maskDeclarations,
  maskLayerClass,
  rule,
  typeDeclarations,
  type TextStyle,
  type UrlOf,
} from '../compiler/nodeCss'
import { isPlainObject } from '@/kit/plainValues'

// The canvas's one style sheet: what the compiler writes for each node's type, its author CSS, its
// selector groups and states, the scene's and styles' animations, animator layers and mask layers, all
// scoped to one editor instance. Author rules are marked important so that they win over the box the
// canvas draws (as they win over the compiled block in the game), and nothing may switch off pointer
// events: the author must still be able to pick the node.

export const nodeBoxClass = (id: string) => `scene-node-${id}`
export const stateClassName = (id: string, state: string) => `scene-${id}--${state}`

export interface PreviewStyleInput {
  root: SceneNode
  /** The instance attribute, e.g. "data-se-k3x9q2". */
  scopeAttribute: string
  styles: TextStyle[]
  urlOf: UrlOf
  /** The root of an embedded sub-scene when it has been read, otherwise null. */
  subScene: (path: string) => SceneNode | null
}

/** Splits a declaration list on the semicolons that end declarations (not those inside brackets or strings). */
export function splitDeclarations(text: string): string[] {
  const out: string[] = []
  let depth = 0
  let quote: string | null = null
  let start = 0
  for (let i = 0; i < text.length; i++) {
    const ch = text[i]
    if (quote) {
      if (ch === '\\') i++
      else if (ch === quote) quote = null
    } else if (ch === '"' || ch === "'") quote = ch
    else if (ch === '(') depth++
    else if (ch === ')') depth = Math.max(0, depth - 1)
    else if (ch === ';' && depth === 0) {
      out.push(text.slice(start, i))
      start = i + 1
    }
  }
  out.push(text.slice(start))
  return out.map((d) => d.trim()).filter(Boolean)
}

const POINTER_EVENTS_NONE = /^pointer-events\s*:\s*none\b/i

/** An author entry with each declaration marked important and "pointer-events: none" left out. */
export function previewDeclarations(entry: string): string {
  return splitDeclarations(entry)
    .filter((d) => !POINTER_EVENTS_NONE.test(d))
    .map((d) => (/!important\s*$/i.test(d) ? d : `${d} !important`))
    .join('; ')
}

function previewList(entries: unknown): string[] {
  if (!Array.isArray(entries)) return []
  return entries.filter((e): e is string => typeof e === 'string').map(previewDeclarations).filter(Boolean)
}

function withoutPointerNone(declarations: string[]): string[] {
  return declarations.map((d) => splitDeclarations(d).filter((x) => !POINTER_EVENTS_NONE.test(x)).map((x) => `${x};`).join(' ')).filter(Boolean)
}


export function previewStyleSheet(input: PreviewStyleInput): string {
  const scope = `[${input.scopeAttribute}]`
  const styles = new Map(input.styles.filter((s) => s && typeof s.key === 'string').map((s) => [s.key, s]))
  const issues = new CssIssues()
  const out: string[] = []

  // The stage is the scene's root element: the base text style, then the root's own CSS.
  const base = styles.get('base')
  const stageDecls: string[] = []
  if (base?.font) stageDecls.push(`font-family: ${cssString(base.font)}, serif;`)
  stageDecls.push(...authorDeclarations(base?.css, 'Style "base"', issues))
  stageDecls.push(...authorDeclarations(previewList(input.root.props.css), 'Scene root', issues))
  if (stageDecls.length) out.push(rule(`${scope} .scene-stage-root`, stageDecls))
  out.push(...groupRules(`${scope} .scene-stage-root`, markGroups(input.root.props.groups), 'Scene root', issues))
  out.push(...statesFor(`${scope} .scene-stage-root`, 'root', input.root.props.states, issues))
  out.push(...keyframesRules(input.root.props.animations, 'Scene root', issues))

  const visit = (node: SceneNode, seen: Set<string>) => {
    for (const child of childrenOf(node)) {
      out.push(...nodeRules(child, scope, styles, input.urlOf, issues))
      if (child.type === 'scene') {
        const path = typeof child.props.scenePath === 'string' ? child.props.scenePath : ''
        const sub = path && !seen.has(path) ? input.subScene(path) : null
        if (sub) {
          out.push(...keyframesRules(sub.props.animations, `Scene "${path}"`, issues))
          visit(sub, new Set([...seen, path]))
        }
      } else {
        visit(child, seen)
      }
    }
  }
  visit(input.root, new Set())
  return out.join('\n')
}

function markGroups(groups: unknown): { selector: string; css: string[] }[] {
  if (!Array.isArray(groups)) return []
  return groups.filter(isPlainObject).map((g) => ({ selector: String(g.selector ?? ''), css: previewList(g.css) }))
}

function statesFor(boxSelector: string, id: string, states: unknown, issues: CssIssues): string[] {
  if (!Array.isArray(states)) return []
  const out: string[] = []
  for (const s of states.filter(isPlainObject)) {
    if (typeof s.name !== 'string' || !s.name) continue
    const decls = authorDeclarations(previewList(s.css), `Node "${id}"`, issues)
    if (decls.length) out.push(rule(`${boxSelector}.${cssIdent(stateClassName(id, s.name))}`, decls))
  }
  return out
}

function nodeRules(node: SceneNode, scope: string, styles: Map<string, TextStyle>, urlOf: UrlOf, issues: CssIssues): string[] {
  const p = node.props ?? {}
  const box = `${scope} .${cssIdent(nodeBoxClass(node.id))}`
  const where = `Node "${node.id}"`
  const decls = [
    `transform-origin: ${cssNumber(node.originX, 50)}% ${cssNumber(node.originY, 50)}%;`,
    ...withoutPointerNone(typeDeclarations(node, styles, issues, urlOf)),
    ...authorDeclarations(previewList(p.css), where, issues),
  ]
  const out = [rule(box, decls)]
  const style = node.type === 'text' && typeof p.styleKey === 'string' ? styles.get(p.styleKey) : undefined
  if (style) {
    out.push(...groupRules(box, markGroups(style.groups), `Style "${style.key}"`, issues))
    out.push(...keyframesRules(style.animations, `Style "${style.key}"`, issues))
  }
  out.push(...groupRules(box, markGroups(p.groups), where, issues))
  out.push(...statesFor(box, node.id, p.states, issues))
  if (node.type === 'textinput' && typeof p.placeholderColor === 'string' && p.placeholderColor) {
    out.push(`${box}::placeholder { color: ${p.placeholderColor.replace(/[;{}]/g, '')}; }`)
  }
  if (node.type === 'slider') {
    const track = urlOf(p.trackSrc)
    const handle = urlOf(p.handleSrc)
    if (track) out.push(`${box}::-webkit-slider-runnable-track { background: ${cssUrl(track)} center/100% 100% no-repeat; }`)
    if (handle) {
      out.push(`${box}::-webkit-slider-thumb { -webkit-appearance: none; width: 24px; height: 24px; background: ${cssUrl(handle)} center/contain no-repeat; border: none; margin-top: -10px; }`)
    }
  }
  if (node.type === 'animator' && isPlainObject(p.animatedProperties)) {
    const set = p.animatedProperties as unknown as ClipSet
    if (hasEnabledTrack(set)) {
      try {
        for (const layer of animatorLayers(node, set)) {
          out.push(
            layer.keyframesRule,
            `${scope} .${cssIdent(layer.className)} { ${layer.baseDeclarations} }`,
            `${scope} .${cssIdent(layer.playingClass)} .${cssIdent(layer.className)} { ${layer.playingDeclarations} }`,
          )
        }
      } catch (err) {
        // An unknown property stops the build, not the canvas.
        console.warn(String(err))
      }
    }
  }
  if (isMaskingImage(node)) {
    out.push(`${scope} .${cssIdent(maskLayerClass(String(p.maskTargetId), node.id))} { position: absolute; inset: 0; pointer-events: none; ${maskDeclarations(node, urlOf)} }`)
  }
  return out
}
