// Ready-made CSS rules and animations the inspector offers in its preset menus. Labels are catalogue
// keys under "sceneInspector.preset."; the rules themselves are CSS and stay as written.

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

export interface AnimationPreset {
  label: string
  key: string
  body: string
  rule: string
}

export const ANIMATION_PRESETS: AnimationPreset[] = [
  { label: 'fadeIn', key: 'fade-in', body: '0% { opacity: 0 } 100% { opacity: 1 }', rule: 'animation: fade-in 1s ease forwards' },
  { label: 'fadeOut', key: 'fade-out', body: '0% { opacity: 1 } 100% { opacity: 0 }', rule: 'animation: fade-out 1s ease forwards' },
  {
    label: 'slideInLeft',
    key: 'slide-in-left',
    body: '0% { transform: translateX(-100%); opacity: 0 } 100% { transform: translateX(0); opacity: 1 }',
    rule: 'animation: slide-in-left 0.5s ease forwards',
  },
  {
    label: 'slideInRight',
    key: 'slide-in-right',
    body: '0% { transform: translateX(100%); opacity: 0 } 100% { transform: translateX(0); opacity: 1 }',
    rule: 'animation: slide-in-right 0.5s ease forwards',
  },
  {
    label: 'slideInUp',
    key: 'slide-in-up',
    body: '0% { transform: translateY(20px); opacity: 0 } 100% { transform: translateY(0); opacity: 1 }',
    rule: 'animation: slide-in-up 0.5s ease forwards',
  },
  {
    label: 'slideInDown',
    key: 'slide-in-down',
    body: '0% { transform: translateY(-20px); opacity: 0 } 100% { transform: translateY(0); opacity: 1 }',
    rule: 'animation: slide-in-down 0.5s ease forwards',
  },
  { label: 'bounce', key: 'bounce', body: '0%, 100% { transform: scale(1) } 50% { transform: scale(1.15) }', rule: 'animation: bounce 0.6s ease infinite' },
  { label: 'pulse', key: 'pulse', body: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }', rule: 'animation: pulse 1.5s ease infinite' },
  {
    label: 'shake',
    key: 'shake',
    body: '0%, 100% { transform: translateX(0) } 25% { transform: translateX(-8px) } 75% { transform: translateX(8px) }',
    rule: 'animation: shake 0.5s ease',
  },
  { label: 'spin', key: 'spin', body: '0% { transform: rotate(0deg) } 100% { transform: rotate(360deg) }', rule: 'animation: spin 1s linear infinite' },
  { label: 'float', key: 'float', body: '0%, 100% { transform: translateY(0) } 50% { transform: translateY(-10px) }', rule: 'animation: float 2s ease-in-out infinite' },
  { label: 'flash', key: 'flash', body: '0%, 50%, 100% { opacity: 1 } 25%, 75% { opacity: 0 }', rule: 'animation: flash 1s ease infinite' },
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
  addRuleOnce(nodeRules, preset.rule)
}
