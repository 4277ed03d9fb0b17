// Ready-made keyframe animations, offered by the style form and by the scene inspector: each adds its
// keyframes under `key` and the declaration that plays them. `label` names the preset in each
// offering area's catalogue (`stylesManager.preset.<label>`, `sceneInspector.animationPreset.<label>`).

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
