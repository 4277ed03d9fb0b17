import { expect, test } from 'vitest'
import { ANIMATION_PRESETS } from '@/kit/presets/animationPresets'
import { withAnimationPreset, withDeclaration } from './stylePresets'

test('choosing the Pulse preset twice adds one animation and one declaration', () => {
  const pulse = ANIMATION_PRESETS.find((p) => p.key === 'pulse')!
  let form = { css: ['color: #fff'], animations: [] as { key: string; animation: string }[] }
  form = withAnimationPreset(form, pulse)
  form = withAnimationPreset(form, pulse)
  expect(form).toEqual({
    css: ['color: #fff', 'animation: pulse 1.5s ease infinite'],
    animations: [{ key: 'pulse', animation: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }' }],
  })
})

test('an animation of the same name is kept as the author changed it', () => {
  const spin = ANIMATION_PRESETS.find((p) => p.key === 'spin')!
  const form = withAnimationPreset({ css: [], animations: [{ key: 'spin', animation: 'to { rotate: 90deg }' }] }, spin)
  expect(form.animations).toEqual([{ key: 'spin', animation: 'to { rotate: 90deg }' }])
  expect(form.css).toEqual(['animation: spin 1s linear infinite'])
})

test('a declaration preset is appended only when absent (a typed trailing ";" counts as present)', () => {
  expect(withDeclaration(['font-weight: bold;'], 'font-weight: bold')).toEqual(['font-weight: bold;'])
  expect(withDeclaration([], 'cursor: pointer')).toEqual(['cursor: pointer'])
})
