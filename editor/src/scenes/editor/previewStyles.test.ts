import { expect, test } from 'vitest'
import { makeNode } from '../nodeDefaults'
import { newClip, newTrack } from '../animation/clipModel'
import { emptyRoot } from './sceneEditStore'
import { previewDeclarations, previewStyleSheet, splitDeclarations } from './previewStyles'

test('author declarations are split at their own semicolons, marked important, and never switch off picking', () => {
  expect(splitDeclarations('a: url("x;y"); b: calc(1px; 2px) ;; c: 1')).toEqual(['a: url("x;y")', 'b: calc(1px; 2px)', 'c: 1'])
  expect(previewDeclarations('color: red; pointer-events: none; opacity: .5 !important')).toBe('color: red !important; opacity: .5 !important')
})

test('the canvas sheet is scoped to the editor, uses file URLs, and carries states, animations and animator layers', () => {
  const root = emptyRoot()
  root.props.animations = [{ key: 'pulse', animation: '0% { opacity: 1 } 100% { opacity: 0 }' }]
  const image = makeNode('image', 0, 0, root)
  image.id = 'pic'
  Object.assign(image.props, { src: 'assets/images/Big Moon.png', nineslice: true, css: ['pointer-events: none', 'filter: blur(2px)'], states: [{ name: 'lit', css: ['opacity: 1'] }] })
  const animator = makeNode('animator', 0, 0, root)
  animator.id = 'anim'
  const clip = newClip('Spin')
  clip.properties.push(newTrack('rotation', null))
  animator.props.animatedProperties = { clips: [clip], defaultClipId: null }
  root.children.push(image, animator)
  const css = previewStyleSheet({ root, scopeAttribute: 'data-se-abc123', styles: [{ key: 'base', font: 'Mulish', css: ['color: #eee'] }], urlOf: (p) => (p ? `blob:${String(p)}` : ''), subScene: () => null })
  expect(css).toContain('[data-se-abc123] .scene-stage-root {\n  font-family: "Mulish", serif;\n  color: #eee;\n}')
  expect(css).toContain('@keyframes pulse { 0% { opacity: 1 } 100% { opacity: 0 } }')
  expect(css).toContain('[data-se-abc123] .scene-node-pic {')
  expect(css).toContain('border-image-source: url("blob:assets/images/Big Moon.png");')
  expect(css).toContain('filter: blur(2px) !important;')
  expect(css).not.toContain('pointer-events: none !important')
  expect(css).toContain('[data-se-abc123] .scene-node-pic.scene-pic--lit {\n  opacity: 1 !important;\n}')
  expect(css).toContain(`[data-se-abc123] .scene-anim--playing-${clip.id} .scene-anim-clip-${clip.id}-layer-0 { animation:`)
})
