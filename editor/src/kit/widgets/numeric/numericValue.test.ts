import { expect, test } from 'vitest'
import { barFraction, fineDragValue, formatShown, parseTyped, valueAtRatio } from './numericValue'

test('the bar shows (value − min) ÷ (max − min), limited to the bar', () => {
  expect(barFraction(25, 0, 100)).toBe(0.25)
  expect(barFraction(1.75, 1, 2.5)).toBeCloseTo(0.5)
  expect(barFraction(-5, 0, 100)).toBe(0)
  expect(barFraction(500, 0, 100)).toBe(1)
  expect(barFraction(3, 5, 5)).toBe(0)
})

test.each([
  // ratio, min, max, step → value
  [0.333, 0, 100, 1, 33],
  [0.5, 1, 2.5, 0.1, 1.8],
  [0.123, 0, 1, 0.01, 0.12],
  [1.4, 0, 360, 1, 360],
  [-0.2, 12, 32, 1, 12],
  [0.5, 0, 100, 5, 50],
])('pressing the bar at %f of [%f, %f] step %f sets %f', (ratio, min, max, step, expected) => {
  expect(valueAtRatio(ratio, min, max, step)).toBe(expected)
})

test('with Shift the drag moves a tenth of the range per bar width', () => {
  // 0…100 on a 200-pixel bar: 10 per 200 pixels.
  expect(fineDragValue(50, 200, 200, 0, 100, 1)).toBe(60)
  expect(fineDragValue(50, -40, 200, 0, 100, 1)).toBe(48)
  expect(fineDragValue(99, 400, 200, 0, 100, 1)).toBe(100)
})

test('typed text is taken as it is, without clamping; empty or invalid gives 0', () => {
  expect(parseTyped('150')).toBe(150)
  expect(parseTyped(' -3.5 ')).toBe(-3.5)
  expect(parseTyped('1,5')).toBe(1.5)
  expect(parseTyped('')).toBe(0)
  expect(parseTyped('abc')).toBe(0)
  expect(formatShown(1.23456, 2)).toBe('1.23')
  expect(formatShown(18, 2)).toBe('18')
})
