import { describe, expect, test } from 'vitest'
import { formatColour, parseColour, readColour } from './colour'
import {
  colourForNewStop,
  colourFromGradient,
  defaultGradient,
  formatGradient,
  gradientFromColour,
  parseGradient,
} from './gradient'

describe('colour values', () => {
  test.each([
    ['#abc', '#aabbcc'],
    ['#AABBCC', '#aabbcc'],
    ['#11223380', '#11223380'],
    ['#112233ff', '#112233'],
    ['rgb(255, 0, 16)', '#ff0010'],
    ['rgba(255, 0, 16, 0.5)', '#ff001080'],
    ['rgba(0,0,0,1)', '#000000'],
    ['rgb(10 20 30 / 25%)', '#0a141e40'],
    ['  #FFF  ', '#ffffff'],
  ])('%s is written as %s', (input, written) => {
    expect(formatColour(parseColour(input)!)).toBe(written)
  })

  test.each(['', 'red', '#12', '#12345', '#ggg', 'rgb(1, 2)', 'hsl(0, 0%, 0%)', 'rgba(1,2,3,x)'])(
    '%j is not read as a colour',
    (input) => {
      expect(parseColour(input)).toBeNull()
    },
  )

  test('an unset value reads as white with full transparency', () => {
    expect(readColour(undefined)).toEqual({ r: 255, g: 255, b: 255, a: 0 })
    expect(formatColour(readColour(''))).toBe('#ffffff00')
  })

  test('opacity survives the eight-digit form to two decimals', () => {
    expect(parseColour('#ff000080')!.a).toBe(0.5)
    expect(formatColour({ r: 255, g: 0, b: 0, a: 0.25 })).toBe('#ff000040')
  })
})

describe('gradients', () => {
  test.each([
    'linear-gradient(90deg, #ffffff 0%, #000000 100%)',
    'linear-gradient(45deg, #ff0000 0%, rgba(0, 0, 255, 0.5) 33.3%, #00ff00 100%)',
    'radial-gradient(circle, #ffffff 12.5%, #00000080 90%)',
  ])('%s is written back unchanged', (text) => {
    expect(formatGradient(parseGradient(text))).toBe(text)
  })

  test('stops are written sorted by position with one decimal', () => {
    const g = parseGradient('linear-gradient(10deg, #000000 80.26%, #ffffff 5%)')
    expect(formatGradient(g)).toBe('linear-gradient(10deg, #ffffff 5%, #000000 80.3%)')
  })

  test('stops without a position are spread evenly', () => {
    const g = parseGradient('linear-gradient(90deg, #ff0000, #00ff00, #0000ff)')
    expect(g.stops.map((s) => s.position)).toEqual([0, 50, 100])
  })

  test.each([
    '',
    '#ff0000',
    'linear-gradient(90deg, #ff0000 0%)',
    'linear-gradient(to right, #ff0000 0%, #00ff00 100%)',
    'conic-gradient(#ff0000, #00ff00)',
    'linear-gradient(90deg, red 20px, blue 40px)',
  ])('%j starts from white to black, linear at 90°', (text) => {
    expect(parseGradient(text)).toEqual(defaultGradient())
  })

  test('radial shapes other than a bare stop list are read; a linear gradient without angle points down', () => {
    expect(parseGradient('radial-gradient(ellipse at center, #ffffff 0%, #000000 100%)').type).toBe('radial')
    expect(parseGradient('linear-gradient(#ffffff 0%, #000000 100%)').angle).toBe(180)
  })

  test('switching between solid and gradient', () => {
    expect(gradientFromColour('#123456')).toBe('linear-gradient(90deg, #123456 0%, #123456 100%)')
    expect(colourFromGradient('linear-gradient(90deg, #abcdef 40%, #000000 10%)')).toBe('#abcdef')
  })

  test('a new stop takes the colour of the nearest stop to its left, or the first stop', () => {
    const g = parseGradient('linear-gradient(90deg, #111111 20%, #222222 50%, #333333 90%)')
    expect(colourForNewStop(g, 60)).toBe('#222222')
    expect(colourForNewStop(g, 95)).toBe('#333333')
    expect(colourForNewStop(g, 5)).toBe('#111111')
  })
})
