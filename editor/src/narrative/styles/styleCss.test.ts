import { describe, expect, test } from 'vitest'
import { inlineStyleOf, styleToCss, stylesToCss } from './styleCss'
import type { StyleRecord } from './styleRecord'

describe('style CSS', () => {
  test.each<[string, StyleRecord, string]>([
    [
      'plain declarations',
      { key: 'strong', css: ['color: #62b5c6', 'font-weight: 800'] },
      '.style-strong { display: inline-block; color: #62b5c6; font-weight: 800; }',
    ],
    ['base with a font only', { key: 'base', font: 'Mulish-400', css: [] }, "#app { font-family: 'Mulish-400', serif; }"],
    ['base without anything', { key: 'base', css: [] }, ''],
    ['other keys always get inline-block', { key: 'empty', css: [] }, '.style-empty { display: inline-block; }'],
    [
      'trailing semicolons and blank entries tolerated',
      { key: 'link', css: ['color: #c32849;', '  ', 'cursor:pointer;'] },
      '.style-link { display: inline-block; color: #c32849; cursor:pointer; }',
    ],
    [
      'a quote in a font name stays inside the CSS string',
      { key: 'odd', font: "Bob's Font", css: [] },
      ".style-odd { display: inline-block; font-family: 'Bob\\'s Font', serif; }",
    ],
    [
      'font before own declarations',
      { key: 'title', font: 'Nova Mono-400', css: ['font-size: 2em'] },
      ".style-title { display: inline-block; font-family: 'Nova Mono-400', serif; font-size: 2em; }",
    ],
    [
      'groups and keyframes, each a line',
      {
        key: 'glow',
        css: ['animation: pulse 1.5s ease infinite'],
        groups: [
          { selector: ':hover', css: ['color: red', 'cursor: pointer'] },
          { selector: '::before', css: ['content: "*"'] },
          { selector: ':focus', css: [] },
          { selector: '  ', css: ['color: blue'] },
        ],
        animations: [
          { key: 'pulse', animation: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }' },
          { key: '', animation: 'from {} to {}' },
          { key: 'nobody', animation: '' },
        ],
      },
      [
        '.style-glow { display: inline-block; animation: pulse 1.5s ease infinite; }',
        '.style-glow:hover { color: red; cursor: pointer; }',
        '.style-glow::before { content: "*"; }',
        '@keyframes pulse { 0%, 100% { opacity: 1 } 50% { opacity: 0.4 } }',
      ].join('\n'),
    ],
    [
      'base groups hang off the game area',
      { key: 'base', css: ['color: #ffffff'], groups: [{ selector: ' ::selection', css: ['background: #333'] }] },
      '#app { color: #ffffff; }\n#app::selection { background: #333; }',
    ],
  ])('%s', (_name, style, css) => {
    expect(styleToCss(style)).toBe(css)
  })

  test('a preview selector replaces the style selector but keeps the rules', () => {
    const css = styleToCss({ key: 'x', css: ['color: red'], groups: [{ selector: ':hover', css: ['opacity: 0.5'] }] }, { selector: '.doravizo-preview-target' })
    expect(css).toBe('.doravizo-preview-target { display: inline-block; color: red; }\n.doravizo-preview-target:hover { opacity: 0.5; }')
  })

  test('all styles are separated by a blank line, styles without rules add nothing', () => {
    const css = stylesToCss([
      { key: 'base', css: ['color: #ffffff'] },
      { key: 'base', css: [] },
      { key: 'link', css: ['color: #f50057', 'font-weight: bold'], animations: [{ key: 'spin', animation: 'to { transform: rotate(360deg) }' }] },
    ])
    expect(css).toBe(
      '#app { color: #ffffff; }\n\n.style-link { display: inline-block; color: #f50057; font-weight: bold; }\n@keyframes spin { to { transform: rotate(360deg) } }',
    )
    expect(stylesToCss([])).toBe('')
  })

  test('the list is taken as styles.json holds it: stray entries and values are skipped', () => {
    expect(stylesToCss([null, 'x', { css: ['color: red'] }, { key: 'b', css: ['font-weight: bold', 7], groups: 'no' }])).toBe(
      '.style-b { display: inline-block; font-weight: bold; }',
    )
  })

  test('a card shows the base look under the style, each declaration split at its first colon', () => {
    const base: StyleRecord = { key: 'base', font: 'Mulish-400', css: ['color: #fff', 'font-size: 20px'] }
    expect(inlineStyleOf({ key: 'link', css: ['color: #f50057', 'background: url(a:b)', 'broken'] }, base)).toEqual({
      'font-family': "'Mulish-400', serif",
      color: '#f50057',
      'font-size': '20px',
      background: 'url(a:b)',
    })
    expect(inlineStyleOf(base, base)).toEqual({ 'font-family': "'Mulish-400', serif", color: '#fff', 'font-size': '20px' })
  })
})
