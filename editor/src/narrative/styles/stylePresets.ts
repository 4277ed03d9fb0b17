// Ready-made declarations and keyframe animations offered by the style form. Labels are catalogue
// keys under `stylesManager.preset.`.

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

export interface AnimationPreset {
  label: string
  key: string
  body: string
  declaration: string
}

export const ANIMATION_PRESETS: AnimationPreset[] = [
  { label: 'fadeIn', key: 'fade-in', body: '0% { opacity: 0 } 100% { opacity: 1 }', declaration: 'animation: fade-in 1s ease forwards' },
  { label: 'fadeOut', key: 'fade-out', body: '0% { opacity: 1 } 100% { opacity: 0 }', declaration: 'animation: fade-out 1s ease forwards' },
  {
    label: 'slideInLeft',
    key: 'slide-in-left',
    body: '0% { transform: translateX(-100%); opacity: 0 } 100% { transform: translateX(0); opacity: 1 }',
    declaration: 'animation: slide-in-left 0.5s ease forwards',
  },
  {
    label: 'slideInRight',
    key: 'slide-in-right',
    body: '0% { transform: translateX(100%); opacity: 0 } 100% { transform: translateX(0); opacity: 1 }',
    declaration: 'animation: slide-in-right 0.5s ease forwards',
  },
  {
    label: 'slideInUp',
    key: 'slide-in-up',
    body: '0% { transform: translateY(20px); opacity: 0 } 100% { transform: translateY(0); opacity: 1 }',
    declaration: 'animation: slide-in-up 0.5s ease forwards',
  },
  {
    label: 'slideInDown',
    key: 'slide-in-down',
    body: '0% { transform: translateY(-20px); opacity: 0 } 100% { transform: translateY(0); opacity: 1 }',
    declaration: 'animation: slide-in-down 0.5s ease forwards',
  },
  { label: 'bounce', key: 'bounce', body: '0%, 100% { transform: scale(1) } 50% { transform: scale(1.15) }', declaration: 'animation: bounce 0.6s ease infinite' },
  { label: 'pulse', key: 'pulse', body: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }', declaration: 'animation: pulse 1.5s ease infinite' },
  {
    label: 'shake',
    key: 'shake',
    body: '0%, 100% { transform: translateX(0) } 25% { transform: translateX(-8px) } 75% { transform: translateX(8px) }',
    declaration: 'animation: shake 0.5s ease',
  },
  { label: 'spin', key: 'spin', body: '0% { transform: rotate(0deg) } 100% { transform: rotate(360deg) }', declaration: 'animation: spin 1s linear infinite' },
  { label: 'float', key: 'float', body: '0%, 100% { transform: translateY(0) } 50% { transform: translateY(-10px) }', declaration: 'animation: float 2s ease-in-out infinite' },
  { label: 'flash', key: 'flash', body: '0%, 50%, 100% { opacity: 1 } 25%, 75% { opacity: 0 }', declaration: 'animation: flash 1s ease infinite' },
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
