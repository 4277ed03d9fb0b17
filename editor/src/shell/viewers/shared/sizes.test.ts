import { describe, expect, test } from 'vitest'
import { fileSize, kilobyteSize } from './byteSize'
import { baseNameOf, cssFontFamily, extensionLabel } from './fileNames'

describe('sizes', () => {
  test.each([
    [0, 'B', '0'],
    [1023, 'B', '1,023'],
    [1024, 'KB', '1.0'],
    [1536, 'KB', '1.5'],
    [1048575, 'KB', '1,024.0'],
    [1048576, 'MB', '1.00'],
    [5 * 1048576 + 524288, 'MB', '5.50'],
    [-3, 'B', '0'],
    [Number.NaN, 'B', '0'],
  ])('file size of %d bytes is %s %s', (bytes, unit, n) => {
    expect(fileSize(bytes)).toEqual({ unit, n })
  })

  test.each([
    [0, 'KB', '0.0'],
    [512, 'KB', '0.5'],
    [1048575, 'KB', '1,024.0'],
    [1048576, 'MB', '1.00'],
    [123456789, 'MB', '117.74'],
  ])('kilobyte size of %d bytes is %s %s', (bytes, unit, n) => {
    expect(kilobyteSize(bytes)).toEqual({ unit, n })
  })
})

describe('file names', () => {
  test('extension labels and base names', () => {
    expect(extensionLabel('notes.md')).toBe('MD')
    expect(extensionLabel('README', 'TXT')).toBe('TXT')
    expect(extensionLabel('.gitignore', 'TXT')).toBe('GITIGNORE')
    expect(baseNameOf('Intro.final.ttf')).toBe('Intro.final')
    expect(baseNameOf('.hidden')).toBe('.hidden')
  })

  test('a family name cannot break out of its CSS string', () => {
    expect(cssFontFamily('Open Sans', 'serif')).toBe('"Open Sans", serif')
    expect(cssFontFamily('Evil"; color: red', 'serif')).toBe('"Evil\\"; color: red", serif')
    expect(cssFontFamily('back\\slash', 'serif')).toBe('"back\\\\slash", serif')
  })
})
