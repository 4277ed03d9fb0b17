import { expect, test } from 'vitest'
import stylesManager from '../catalogue/en/stylesManager.json'
import sceneInspector from '../catalogue/en/sceneInspector.json'
import { ANIMATION_PRESETS } from './animationPresets'

test('every animation preset plays its own keyframes, has a unique key, and a label in both areas that offer it', () => {
  expect(new Set(ANIMATION_PRESETS.map((p) => p.key)).size).toBe(ANIMATION_PRESETS.length)
  for (const p of ANIMATION_PRESETS) {
    expect(p.declaration.startsWith(`animation: ${p.key} `), p.key).toBe(true)
    expect(p.body).toMatch(/^(\d+%(, \d+%)* \{[^{}]+\} ?)+$/)
    expect((stylesManager as { preset: Record<string, string> }).preset[p.label], p.label).toBeTruthy()
    expect((sceneInspector as { animationPreset: Record<string, string> }).animationPreset[p.label], p.label).toBeTruthy()
  }
})
