import { expect, test } from 'vitest'
import { formatAudioTime, timeAt, waveformHeight } from './audioTime'

test.each([
  [65.25, '1:05.250'],
  [0, '0:00.000'],
  [9.9996, '0:10.000'],
  [59.9994, '0:59.999'],
  [3600.5, '60:00.500'],
  [-1, '0:00.000'],
  [Number.NaN, '0:00.000'],
  [Number.POSITIVE_INFINITY, '0:00.000'],
])('%d seconds show as %s', (seconds, text) => {
  expect(formatAudioTime(seconds)).toBe(text)
})

test('the waveform fills its area less 24 pixels, at least 40, and 120 before layout', () => {
  expect(waveformHeight(0)).toBe(120)
  expect(waveformHeight(200)).toBe(176)
  expect(waveformHeight(50)).toBe(40)
})

test('the time under the pointer stays within the file', () => {
  expect(timeAt(150, 600, 60)).toBe(15)
  expect(timeAt(-5, 600, 60)).toBe(0)
  expect(timeAt(700, 600, 60)).toBe(60)
  expect(timeAt(10, 0, 60)).toBe(0)
})
