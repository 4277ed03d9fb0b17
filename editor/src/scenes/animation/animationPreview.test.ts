// @vitest-environment happy-dom
import { expect, test } from 'vitest'
import { makeNode } from '../nodeDefaults'
import { newClip, newTrack } from './clipModel'
import { layerClassName } from './animatorLayers'
import { ClipPreview } from './animationPreview'

test('the preview writes each kept track sampled onto its layer element, and clearing gives the look back', () => {
  const animator = makeNode('animator')
  animator.id = 'ani-1'
  const child = makeNode('container')
  child.id = 'con-1'
  animator.children = [child]
  const clip = newClip('Slide')
  const muted = newTrack('opacity', null)
  muted.enabled = false
  const x = newTrack('x', null)
  x.keyframes[0].easeOut = [0, 0, 1, 1]
  x.keyframes[1].value = 100
  const colour = newTrack('backgroundColor', 'con-1')
  colour.keyframes[1].value = '#000000'
  const elsewhere = newTrack('y', 'not-a-descendant')
  clip.properties = [muted, x, elsewhere, colour]

  // The kept tracks are x (layer 0) and the targeted colour (layer 1), as the layer CSS counts them.
  document.body.innerHTML = [0, 1, 2].map((i) => `<div class="se-layer ${layerClassName('ani-1', clip.id, i)}"></div>`).join('')
  const layer = (i: number) => document.querySelector<HTMLElement>(`.${CSS.escape(layerClassName('ani-1', clip.id, i))}`)!
  const preview = new ClipPreview()
  expect(preview.show(animator, clip, 0.25)).toBe(2)
  expect(layer(0).style.transform).toMatch(/^translateX\([\d.]+px\)$/)
  expect(parseFloat(layer(0).style.transform.slice('translateX('.length))).toBeCloseTo(25, 4)
  expect(layer(1).style.backgroundColor).not.toBe('')
  expect(layer(2).getAttribute('style')).toBeNull()

  // Muting x shifts the colour track to layer 0; the stale value on the old element goes.
  x.enabled = false
  preview.show(animator, clip, 1)
  expect(layer(0).style.transform).toBe('')
  expect(layer(0).style.backgroundColor).not.toBe('')
  expect(layer(1).style.backgroundColor).toBe('')
  preview.clear()
  expect([0, 1, 2].map((i) => layer(i).style.cssText)).toEqual(['', '', ''])
})
