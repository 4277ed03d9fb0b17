import { expect, test } from 'vitest'
import { MAX_SIZE, MIN_SIZE, START_SIZE, fontFamilyFor, steppedSize } from './fontView'

test('sizes step by 4 between 12 and 200', () => {
  expect(steppedSize(START_SIZE, 1)).toBe(52)
  expect(steppedSize(START_SIZE, -1)).toBe(44)
  expect(steppedSize(14, -1)).toBe(MIN_SIZE)
  expect(steppedSize(198, 1)).toBe(MAX_SIZE)
  expect(steppedSize(MAX_SIZE, 1)).toBe(MAX_SIZE)
})

test('the family comes from the index entry, else from the file name', () => {
  expect(fontFamilyFor({ props: { fontFamily: 'Nova Mono' } }, 'NovaMono-400.woff2')).toBe('Nova Mono')
  expect(fontFamilyFor({ props: {} }, 'Lora-Italic.ttf')).toBe('Lora-Italic')
  expect(fontFamilyFor({ props: { fontFamily: '  ' } }, 'Lora.ttf')).toBe('Lora')
  expect(fontFamilyFor(undefined, 'Plain.otf')).toBe('Plain')
})
