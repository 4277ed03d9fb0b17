// The fixed table of properties an animator track can animate. Its order also fixes track colours.

export interface AnimatableProperty {
  key: string
  label: string
  kind: 'number' | 'color'
  unit: '' | 'px' | 'deg'
  range: [number, number] | null
  defaultValue: number | string
  cssProperty: string
  cssValue: (v: string) => string
}

const identity = (v: string) => v

export const ANIMATABLE_PROPERTIES: readonly AnimatableProperty[] = [
  { key: 'opacity', label: 'Opacity', kind: 'number', unit: '', range: [0, 1], defaultValue: 1, cssProperty: 'opacity', cssValue: identity },
  { key: 'x', label: 'X', kind: 'number', unit: 'px', range: [-200, 200], defaultValue: 0, cssProperty: 'transform', cssValue: (v) => `translateX(${v}px)` },
  { key: 'y', label: 'Y', kind: 'number', unit: 'px', range: [-200, 200], defaultValue: 0, cssProperty: 'transform', cssValue: (v) => `translateY(${v}px)` },
  { key: 'scaleX', label: 'Scale X', kind: 'number', unit: '', range: [0, 2], defaultValue: 1, cssProperty: 'transform', cssValue: (v) => `scaleX(${v})` },
  { key: 'scaleY', label: 'Scale Y', kind: 'number', unit: '', range: [0, 2], defaultValue: 1, cssProperty: 'transform', cssValue: (v) => `scaleY(${v})` },
  { key: 'rotation', label: 'Rotation', kind: 'number', unit: 'deg', range: [-180, 180], defaultValue: 0, cssProperty: 'transform', cssValue: (v) => `rotate(${v}deg)` },
  { key: 'skewX', label: 'Skew X', kind: 'number', unit: 'deg', range: [-45, 45], defaultValue: 0, cssProperty: 'transform', cssValue: (v) => `skewX(${v}deg)` },
  { key: 'skewY', label: 'Skew Y', kind: 'number', unit: 'deg', range: [-45, 45], defaultValue: 0, cssProperty: 'transform', cssValue: (v) => `skewY(${v}deg)` },
  { key: 'backgroundColor', label: 'Background Colour', kind: 'color', unit: '', range: null, defaultValue: '#ffffff', cssProperty: 'background-color', cssValue: identity },
  { key: 'color', label: 'Colour', kind: 'color', unit: '', range: null, defaultValue: '#ffffff', cssProperty: 'color', cssValue: identity },
  { key: 'blur', label: 'Blur', kind: 'number', unit: 'px', range: [0, 20], defaultValue: 0, cssProperty: 'filter', cssValue: (v) => `blur(${v}px)` },
  { key: 'brightness', label: 'Brightness', kind: 'number', unit: '', range: [0, 2], defaultValue: 1, cssProperty: 'filter', cssValue: (v) => `brightness(${v})` },
  { key: 'contrast', label: 'Contrast', kind: 'number', unit: '', range: [0, 2], defaultValue: 1, cssProperty: 'filter', cssValue: (v) => `contrast(${v})` },
  { key: 'saturate', label: 'Saturate', kind: 'number', unit: '', range: [0, 3], defaultValue: 1, cssProperty: 'filter', cssValue: (v) => `saturate(${v})` },
  { key: 'grayscale', label: 'Grayscale', kind: 'number', unit: '', range: [0, 1], defaultValue: 0, cssProperty: 'filter', cssValue: (v) => `grayscale(${v})` },
  { key: 'hueRotate', label: 'Hue Rotate', kind: 'number', unit: 'deg', range: [-180, 180], defaultValue: 0, cssProperty: 'filter', cssValue: (v) => `hue-rotate(${v}deg)` },
  { key: 'borderColor', label: 'Border Colour', kind: 'color', unit: '', range: null, defaultValue: '#ffffff', cssProperty: 'border-color', cssValue: identity },
]

const BY_KEY = new Map(ANIMATABLE_PROPERTIES.map((p) => [p.key, p]))

export function propertyDefinition(key: string): AnimatableProperty {
  const def = BY_KEY.get(key)
  if (!def) throw new Error(`Unknown animatable property: ${key}`)
  return def
}

export const TRACK_COLOURS = [
  '#f43f5e',
  '#f59e0b',
  '#22d3ee',
  '#4ade80',
  '#a78bfa',
  '#f472b6',
  '#60a5fa',
  '#34d399',
  '#fb923c',
  '#c084fc',
  '#facc15',
] as const

export const UNKNOWN_TRACK_COLOUR = '#9ca3af'

export function trackColour(key: string): string {
  const index = ANIMATABLE_PROPERTIES.findIndex((p) => p.key === key)
  // A track naming a property this version does not know is still drawn, in a neutral grey.
  if (index < 0) return UNKNOWN_TRACK_COLOUR
  return TRACK_COLOURS[index % TRACK_COLOURS.length]
}
