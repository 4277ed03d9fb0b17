import { describe, expect, test } from 'vitest'
import { focusModeStyle, installedFocusFonts } from './focusModeLook'
import { storageUsed } from './storageUsage'

const look = { background: '#111114', textColour: '#e0e0e0', font: '', fontSize: 18, lineHeight: 1.8 }

describe('focus-mode look', () => {
  test('the default font keeps the inherited family; a chosen one falls back to serif', () => {
    expect(focusModeStyle(look)).toEqual({ background: '#111114', color: '#e0e0e0', fontSize: '18px', lineHeight: '1.8' })
    expect(focusModeStyle({ ...look, font: 'Palatino Linotype' }).fontFamily).toBe('"Palatino Linotype", serif')
  })

  test('sizes out of range, or not numbers, are kept to the ranges the panel offers', () => {
    expect(focusModeStyle({ ...look, fontSize: 90, lineHeight: 0.2 })).toMatchObject({ fontSize: '32px', lineHeight: '1' })
    expect(focusModeStyle({ ...look, fontSize: Number.NaN, lineHeight: Number.NaN })).toMatchObject({ fontSize: '18px', lineHeight: '1.8' })
  })

  test('installed fonts are listed once, sorted, without the system fonts', () => {
    expect(installedFocusFonts(['Lora', 'Georgia', 'Alegreya', 'Lora', ''])).toEqual(['Alegreya', 'Lora'])
  })
})

describe('storage used', () => {
  test('the estimate in KB or MB, or nothing', async () => {
    expect(await storageUsed({ estimate: async () => ({ usage: 2048 }) })).toEqual({ unit: 'KB', n: '2.0' })
    expect(await storageUsed({ estimate: async () => ({ usage: 3 * 1048576 }) })).toEqual({ unit: 'MB', n: '3.00' })
    expect(await storageUsed({ estimate: async () => ({}) })).toBeNull()
    expect(await storageUsed({ estimate: () => Promise.reject(new Error('denied')) })).toBeNull()
    expect(await storageUsed(undefined)).toBeNull()
  })
})
