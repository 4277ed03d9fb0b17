// Ready-made CSS rules the inspector offers in its preset menus (its animations are the kit's, shared
// with the style form). Labels are catalogue keys under "sceneInspector.preset."; the rules themselves
// are CSS and stay as written.

import type { AnimationPreset } from '@/kit/presets/animationPresets'

export interface RulePreset {
  label: string
  rule: string
}

export const TEXT_PRESETS: RulePreset[] = [
  { label: 'stroke', rule: '-webkit-text-stroke: 6px #000000; paint-order: stroke fill;' },
  { label: 'textDropShadow', rule: 'text-shadow: 2px 2px 4px rgba(0,0,0,0.8)' },
  { label: 'glow', rule: 'text-shadow: 0 0 10px rgba(255,255,255,0.9)' },
  { label: 'uppercase', rule: 'text-transform: uppercase' },
  { label: 'capitalize', rule: 'text-transform: capitalize' },
  { label: 'noWrap', rule: 'white-space: nowrap' },
]

export const IMAGE_PRESETS: RulePreset[] = [
  { label: 'crispPixels', rule: 'image-rendering: crisp-edges;' },
  { label: 'imageDropShadow', rule: 'filter: drop-shadow(5px 5px 5px #222);' },
]

export const COMMON_PRESETS: RulePreset[] = [
  { label: 'boxShadow', rule: 'box-shadow: 0 4px 12px rgba(0,0,0,0.5)' },
  { label: 'blur', rule: 'filter: blur(4px)' },
  { label: 'grayscale', rule: 'filter: grayscale(1)' },
  { label: 'brightness', rule: 'filter: brightness(1.2)' },
  { label: 'backdropBlur', rule: 'backdrop-filter: blur(8px)' },
  { label: 'transition', rule: 'transition: all 0.3s ease' },
  { label: 'clipContent', rule: 'overflow: hidden' },
  { label: 'noPointerEvents', rule: 'pointer-events: none' },
  { label: 'pointerCursor', rule: 'cursor: pointer' },
  { label: 'translate', rule: 'transform: translate(2px,2px)' },
  { label: 'rotate', rule: 'transform: rotate(90deg)' },
]

/** Adds a rule to a list unless exactly that text is already there; true when it was added. */
export function addRuleOnce(list: string[], rule: string): boolean {
  if (list.includes(rule)) return false
  list.push(rule)
  return true
}

/** Adds a preset animation to the scene (unless its key exists) and its rule to the node (unless present). */
export function applyAnimationPreset(sceneAnimations: { key: string; animation: string }[], nodeRules: string[], preset: AnimationPreset): void {
  if (!sceneAnimations.some((a) => a.key === preset.key)) sceneAnimations.push({ key: preset.key, animation: preset.body })
  addRuleOnce(nodeRules, preset.declaration)
}
