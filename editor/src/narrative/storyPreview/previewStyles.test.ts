// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest'
import { installStyleSheet, previewStyleSheet } from './previewStyles'
import type { StyleRecord } from '../styles/styleRecord'

describe('the preview style sheet', () => {
  const styles: StyleRecord[] = [
    { key: 'base', css: ['color: #fff'] },
    { key: 'title', font: 'Open Sans', css: [], groups: [{ selector: ':hover', css: ['color: red'] }, { selector: '::after', css: [] }] },
    { key: 'quote', font: 'Open  Sans', css: ['font-style: italic'], animations: [{ key: 'fade', animation: '0% { opacity: 0 } 100% { opacity: 1 }' }] },
    { key: 'empty', css: [] },
    { key: 'evil', font: "X'; } body { display: none", css: [] },
  ]

  test('rules per style with the font first, group rules, keyframes last, one link per family', () => {
    const sheet = previewStyleSheet(styles, 'https://fonts.example.test/')
    expect(sheet.css.split('\n')).toEqual([
      '.doravizo-base { color: #fff; }',
      ".doravizo-title { font-family: 'Open Sans', serif; }",
      '.doravizo-title:hover { color: red; }',
      ".doravizo-quote { font-family: 'Open  Sans', serif; font-style: italic; }",
      ".doravizo-evil { font-family: 'X  body  display: none', serif; }",
      '@keyframes fade { 0% { opacity: 0 } 100% { opacity: 1 } }',
    ])
    // "Open Sans" and "Open  Sans" are one family for the link, as whitespace runs count once.
    expect(sheet.fonts.map((f) => f.id)).toEqual(['gfont-open-sans', 'gfont-x-body-display:-none'])
    expect(sheet.fonts[0].href).toBe('https://fonts.example.test/css2?family=Open%20Sans&display=swap')
  })

  test('installing replaces the one marked style element and adds each font link once', () => {
    const sheet = previewStyleSheet(styles.slice(0, 2), 'https://fonts.example.test')
    installStyleSheet(document, sheet)
    installStyleSheet(document, { css: '.doravizo-x { color: blue; }', fonts: sheet.fonts })
    const marked = document.head.querySelectorAll('style[data-doravizo-styles="true"]')
    expect([...marked].map((s) => s.textContent)).toEqual(['.doravizo-x { color: blue; }'])
    expect(document.head.querySelectorAll('link#gfont-open-sans').length).toBe(1)
  })
})
