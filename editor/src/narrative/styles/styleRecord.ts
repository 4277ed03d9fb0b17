// Text style records as styles.json holds them, and the rules for their keys.

import { jsonCopy } from '@/kit/plainValues'

export interface StyleGroup {
  /** appended to the style's selector, e.g. ":hover" or "::before" */
  selector: string
  css: string[]
}

export interface StyleAnimation {
  key: string
  /** the keyframe body, e.g. "0% { opacity: 0 } 100% { opacity: 1 }" */
  animation: string
}

export interface StyleRecord {
  key: string
  description?: string
  font?: string
  css: string[]
  groups?: StyleGroup[]
  animations?: StyleAnimation[]
  /** fields written by other tools, kept when styles.json is rewritten */
  [extra: string]: unknown
}

/** The two styles of a new project. */
export function defaultStyles(): StyleRecord[] {
  return [
    { key: 'base', description: 'The style of all text.', css: ['color: #ffffff'] },
    { key: 'link', description: 'The style of linked text.', css: ['color: #f50057', 'font-weight: bold'] },
  ]
}

const KEY_RULE = /^[a-z][a-z0-9_-]*$/i

/** The key rule applied while typing: lower case, whitespace runs as "_", only a-z 0-9 _ -. */
export function normaliseStyleKey(input: string): string {
  return input.toLowerCase().replace(/\s+/g, '_').replace(/[^a-z0-9_-]/g, '')
}

export function isValidStyleKey(key: string): boolean {
  return KEY_RULE.test(key)
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((s): s is string => typeof s === 'string') : []
}

/**
 * A style list as read from styles.json: anything that is not a list gives no styles, entries
 * without a text key are dropped, missing lists become empty. Keys are kept as written.
 */
export function stylesFromJson(raw: unknown): StyleRecord[] {
  if (!Array.isArray(raw)) return []
  const out: StyleRecord[] = []
  for (const item of raw) {
    if (typeof item !== 'object' || item === null || typeof (item as StyleRecord).key !== 'string') continue
    const src = item as Record<string, unknown>
    const style: StyleRecord = { key: src.key as string, css: strings(src.css) }
    if (typeof src.description === 'string' && src.description !== '') style.description = src.description
    if (typeof src.font === 'string' && src.font !== '') style.font = src.font
    if (Array.isArray(src.groups)) {
      style.groups = src.groups
        .filter((g): g is Record<string, unknown> => typeof g === 'object' && g !== null)
        .map((g) => ({ selector: typeof g.selector === 'string' ? g.selector : '', css: strings(g.css) }))
    }
    if (Array.isArray(src.animations)) {
      style.animations = src.animations
        .filter((a): a is Record<string, unknown> => typeof a === 'object' && a !== null)
        .map((a) => ({ key: typeof a.key === 'string' ? a.key : '', animation: typeof a.animation === 'string' ? a.animation : '' }))
    }
    // Keys the editor does not know are kept so a rewrite of styles.json loses nothing.
    const known = new Set(['key', 'description', 'font', 'css', 'groups', 'animations'])
    for (const [k, v] of Object.entries(src)) if (!known.has(k)) style[k] = v
    out.push(style)
  }
  return out
}

/** A deep copy, so that edits of a form or a duplicate never reach the stored record. */
export function cloneStyle(style: StyleRecord): StyleRecord {
  return jsonCopy(style)
}

/** "key_copy", or "key_copy2", "key_copy3", … when taken. */
export function duplicateStyleKey(key: string, existing: Iterable<string>): string {
  const taken = new Set(existing)
  let candidate = `${key}_copy`
  for (let n = 2; taken.has(candidate); n++) candidate = `${key}_copy${n}`
  return candidate
}

/** The style form as the manager edits it: every optional part present, lists possibly empty. */
export interface StyleForm {
  key: string
  description: string
  font: string
  css: string[]
  groups: StyleGroup[]
  animations: StyleAnimation[]
}

export function emptyStyleForm(): StyleForm {
  return { key: '', description: '', font: '', css: [], groups: [], animations: [] }
}

export function styleToForm(style: StyleRecord): StyleForm {
  const copy = cloneStyle(style)
  return {
    key: copy.key,
    description: copy.description ?? '',
    font: copy.font ?? '',
    css: copy.css ?? [],
    groups: copy.groups ?? [],
    animations: copy.animations ?? [],
  }
}

/** Catalogue keys (under `stylesManager.`) of the messages that refuse a form or a rename. */
export type StyleKeyProblem = 'error.keyRequired' | 'error.keyRule' | 'error.keyExists' | 'error.renameRequired'

function hasDeclarations(css: string[]): boolean {
  return css.some((d) => d.trim() !== '')
}

/** Groups that take part in the CSS: a selector and at least one declaration. */
export function effectiveGroups(groups: StyleGroup[] | undefined): StyleGroup[] {
  return (groups ?? []).filter((g) => g.selector.trim() !== '' && hasDeclarations(g.css))
}

/** Animations that take part in the CSS: a name and a body. */
export function effectiveAnimations(animations: StyleAnimation[] | undefined): StyleAnimation[] {
  return (animations ?? []).filter((a) => a.key.trim() !== '' && a.animation.trim() !== '')
}

/**
 * Checks a submitted form and gives the record to store, or the problem that refuses it.
 * When adding, `existing` holds the keys already in use.
 */
export function styleFromForm(
  form: StyleForm,
  mode: 'add' | 'edit',
  existing: Iterable<string>,
): { ok: true; style: StyleRecord } | { ok: false; problem: StyleKeyProblem } {
  const key = form.key.trim()
  if (key === '') return { ok: false, problem: 'error.keyRequired' }
  if (!isValidStyleKey(key)) return { ok: false, problem: 'error.keyRule' }
  const lower = key.toLowerCase()
  if (mode === 'add' && [...existing].some((k) => k.toLowerCase() === lower)) return { ok: false, problem: 'error.keyExists' }
  const description = form.description.trim()
  const font = form.font.trim()
  // The written order of a record: key, description, font, css, groups, animations.
  const style: StyleRecord = { key: lower } as StyleRecord
  if (description) style.description = description
  if (font) style.font = font
  style.css = [...form.css]
  const groups = effectiveGroups(form.groups).map((g) => ({ selector: g.selector.trim(), css: [...g.css] }))
  const animations = effectiveAnimations(form.animations).map((a) => ({ key: a.key, animation: a.animation }))
  if (groups.length) style.groups = groups
  if (animations.length) style.animations = animations
  return { ok: true, style }
}

/** Checks a new key entered for renaming `current`; gives the lower-cased key or the problem. */
export function checkRenamedStyleKey(
  entry: string,
  current: string,
  existing: Iterable<string>,
): { ok: true; key: string } | { ok: false; problem: StyleKeyProblem } {
  const key = entry.trim().toLowerCase()
  if (key === '') return { ok: false, problem: 'error.renameRequired' }
  if (!isValidStyleKey(key)) return { ok: false, problem: 'error.keyRule' }
  if (key !== current && [...existing].some((k) => k === key)) return { ok: false, problem: 'error.keyExists' }
  return { ok: true, key }
}

/** The count shown on the "Advanced options" toggle: working groups, plus one when there are animations. */
export function advancedOptionsCount(form: Pick<StyleForm, 'groups' | 'animations'>): number {
  return effectiveGroups(form.groups).length + (form.animations.length > 0 ? 1 : 0)
}

const COLOUR_DECLARATION = /^\s*color\s*:\s*(#[^;]*?)\s*;?\s*$/i

/** The index of the declaration the "Text Colour" picker is bound to, or -1. */
function textColourIndex(css: string[]): number {
  return css.findIndex((d) => COLOUR_DECLARATION.test(d))
}

/** The hex colour of the first "color: #…" declaration, or "" when there is none. */
export function textColourOf(css: string[]): string {
  const i = textColourIndex(css)
  return i < 0 ? '' : (css[i].match(COLOUR_DECLARATION)![1] ?? '')
}

/** Replaces (or appends) the "color: #…" declaration; an empty colour removes it. */
export function withTextColour(css: string[], hex: string): string[] {
  const i = textColourIndex(css)
  const next = [...css]
  if (!hex) {
    if (i >= 0) next.splice(i, 1)
    return next
  }
  if (i >= 0) next[i] = `color: ${hex}`
  else next.push(`color: ${hex}`)
  return next
}
