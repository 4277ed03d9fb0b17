// Ready-made declarations offered by the style form (labels are catalogue keys under
// `stylesManager.preset.`), and how one of the kit's ready-made animations joins a style.

import type { AnimationPreset } from '@/kit/presets/animationPresets'
import type { StyleAnimation } from './styleRecord'

export interface DeclarationPreset {
  label: string
  declaration: string
}

export interface DeclarationPresetGroup {
  label: string
  presets: DeclarationPreset[]
}

export const DECLARATION_PRESETS: DeclarationPresetGroup[] = [
  {
    label: 'text',
    presets: [
      { label: 'bold', declaration: 'font-weight: bold' },
      { label: 'italic', declaration: 'font-style: italic' },
      { label: 'underline', declaration: 'text-decoration: underline' },
      { label: 'uppercase', declaration: 'text-transform: uppercase' },
      { label: 'capitalize', declaration: 'text-transform: capitalize' },
      { label: 'letterSpacing', declaration: 'letter-spacing: 0.1em' },
      { label: 'noWrap', declaration: 'white-space: nowrap' },
      { label: 'textStroke', declaration: '-webkit-text-stroke: 2px #000000' },
      { label: 'dropShadow', declaration: 'text-shadow: 2px 2px 4px rgba(0,0,0,0.8)' },
      { label: 'glow', declaration: 'text-shadow: 0 0 10px rgba(255,255,255,0.9)' },
    ],
  },
  {
    label: 'layout',
    presets: [
      { label: 'inlineBlock', declaration: 'display: inline-block' },
      { label: 'padding', declaration: 'padding: 4px 8px' },
      { label: 'rounded', declaration: 'border-radius: 4px' },
      { label: 'background', declaration: 'background-color: rgba(0,0,0,0.5)' },
      { label: 'border', declaration: 'border: 1px solid currentColor' },
      { label: 'cursorPointer', declaration: 'cursor: pointer' },
    ],
  },
  {
    label: 'effects',
    presets: [
      { label: 'opacity', declaration: 'opacity: 0.8' },
      { label: 'blur', declaration: 'filter: blur(2px)' },
      { label: 'transition', declaration: 'transition: all 0.2s ease' },
    ],
  },
]

function sameDeclaration(a: string, b: string): boolean {
  const clean = (d: string) => d.trim().replace(/;+\s*$/, '').trim()
  return clean(a) === clean(b)
}

export function hasDeclaration(css: readonly string[], declaration: string): boolean {
  return css.some((d) => sameDeclaration(d, declaration))
}

/** The declarations with the preset's declaration appended, unless it is already there. */
export function withDeclaration(css: readonly string[], declaration: string): string[] {
  return hasDeclaration(css, declaration) ? [...css] : [...css, declaration]
}

/** Adds an animation preset: its keyframes unless that name exists, its declaration unless present. */
export function withAnimationPreset(
  form: { css: string[]; animations: StyleAnimation[] },
  preset: AnimationPreset,
): { css: string[]; animations: StyleAnimation[] } {
  const animations = form.animations.some((a) => a.key === preset.key)
    ? [...form.animations]
    : [...form.animations, { key: preset.key, animation: preset.body }]
  return { css: withDeclaration(form.css, preset.declaration), animations }
}
