// @vitest-environment happy-dom
import { afterEach, beforeAll, expect, test, vi } from 'vitest'
import { installTooltips, placeTooltip, tooltipState, TOOLTIP_DELAY_MS } from './tooltip'

beforeAll(() => installTooltips(document))
afterEach(() => vi.useRealTimers())

test('shown 750 ms after the pointer enters, hidden by a press', () => {
  vi.useFakeTimers()
  document.body.innerHTML = '<button data-tooltip="Import Project"><span>icon</span></button>'
  const inner = document.querySelector('span')!
  inner.dispatchEvent(new Event('pointerover', { bubbles: true }))
  vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1)
  expect(tooltipState.target).toBeNull()
  vi.advanceTimersByTime(1)
  expect(tooltipState.text).toBe('Import Project')
  document.querySelector('button')!.dispatchEvent(new Event('pointerdown', { bubbles: true }))
  expect(tooltipState.target).toBeNull()
})

test('leaving before the delay shows nothing', () => {
  vi.useFakeTimers()
  document.body.innerHTML = '<button data-tooltip="Later">x</button><div id="away"></div>'
  const button = document.querySelector('button')!
  button.dispatchEvent(new Event('pointerover', { bubbles: true }))
  button.dispatchEvent(new Event('pointerout', { bubbles: true }))
  vi.advanceTimersByTime(2 * TOOLTIP_DELAY_MS)
  expect(tooltipState.target).toBeNull()
})

test('placed 8 pixels above and centred, below when there is no room, 8 pixels inside the window', () => {
  const tip = { width: 100, height: 24 }
  expect(placeTooltip({ left: 200, top: 100, width: 40, bottom: 128 }, tip, 1000)).toEqual({ x: 170, y: 68 })
  expect(placeTooltip({ left: 200, top: 10, width: 40, bottom: 38 }, tip, 1000)).toEqual({ x: 170, y: 46 })
  expect(placeTooltip({ left: 0, top: 100, width: 20, bottom: 120 }, tip, 1000).x).toBe(8)
  expect(placeTooltip({ left: 980, top: 100, width: 20, bottom: 120 }, tip, 1000).x).toBe(892)
})
