import { describe, expect, test } from 'vitest'
import { MAX_ZOOM, MIN_ZOOM, fittedView, isVideoExtension, steppedZoom, zoomAround, zoomPercent, type View } from './imageView'

/** Where a picture point (relative to the picture's centre) lands, relative to the canvas centre. */
const onCanvas = (v: View, p: { x: number; y: number }) => ({ x: v.panX + p.x * v.zoom, y: v.panY + p.y * v.zoom })

describe('image view', () => {
  test('a picture 4000 pixels wide in an 800 pixel canvas fits at about 19 %', () => {
    const view = fittedView({ w: 800, h: 600 }, { w: 4000, h: 1000 })
    expect(zoomPercent(view.zoom)).toBe(19)
    expect(view).toMatchObject({ panX: 0, panY: 0 })
    // Small pictures are never blown up.
    expect(fittedView({ w: 800, h: 600 }, { w: 16, h: 16 }).zoom).toBe(1)
    // A tall one is limited by the height.
    expect(fittedView({ w: 800, h: 432 }, { w: 100, h: 800 }).zoom).toBe(0.5)
  })

  test('zoom steps stop at the limits', () => {
    let zoom = 1
    for (let i = 0; i < 40; i++) zoom = steppedZoom(zoom, 1)
    expect(zoom).toBe(MAX_ZOOM)
    expect(zoomPercent(zoom)).toBe(1600)
    for (let i = 0; i < 80; i++) zoom = steppedZoom(zoom, -1)
    expect(zoom).toBe(MIN_ZOOM)
    expect(steppedZoom(1, 1)).toBeCloseTo(1.15)
    expect(steppedZoom(1, -1)).toBeCloseTo(0.85)
  })

  test('zooming around a point keeps the picture point under it in place', () => {
    const before: View = { zoom: 0.4, panX: 30, panY: -12 }
    const pointer = { x: -200, y: -150 }
    // The picture point under the pointer before zooming.
    const point = { x: (pointer.x - before.panX) / before.zoom, y: (pointer.y - before.panY) / before.zoom }
    for (const zoom of [0.46, 1.3, 16, 0.05]) {
      const after = zoomAround(before, zoom, pointer)
      expect(onCanvas(after, point).x).toBeCloseTo(pointer.x)
      expect(onCanvas(after, point).y).toBeCloseTo(pointer.y)
    }
    // Around the centre the pan just scales.
    expect(zoomAround({ zoom: 1, panX: 10, panY: 20 }, 2)).toEqual({ zoom: 2, panX: 20, panY: 40 })
  })

  test('a zoom beyond the limits is clamped before the pan follows it', () => {
    const after = zoomAround({ zoom: 8, panX: 100, panY: 0 }, 64)
    expect(after).toEqual({ zoom: 16, panX: 200, panY: 0 })
  })

  test('videos by extension', () => {
    expect(['mp4', 'WEBM', 'ogv'].every(isVideoExtension)).toBe(true)
    expect(['png', 'ogg', 'gif', ''].some(isVideoExtension)).toBe(false)
  })
})
