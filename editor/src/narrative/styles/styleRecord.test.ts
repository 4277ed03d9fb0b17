import { describe, expect, test } from 'vitest'
import {
  advancedOptionsCount,
  checkRenamedStyleKey,
  duplicateStyleKey,
  emptyStyleForm,
  normaliseStyleKey,
  styleFromForm,
  stylesFromJson,
  textColourOf,
  withTextColour,
  type StyleForm,
} from './styleRecord'

const form = (patch: Partial<StyleForm>): StyleForm => ({ ...emptyStyleForm(), ...patch })

describe('style keys', () => {
  test.each([
    ['My Style!', 'my_style'],
    ['Strong', 'strong'],
    ['a  b\tc', 'a_b_c'],
    ['9lives', '9lives'],
    ['x-y_z', 'x-y_z'],
  ])('typing %j gives %j', (typed, key) => expect(normaliseStyleKey(typed)).toBe(key))

  test('duplicating link twice gives link_copy and then link_copy2', () => {
    const keys = ['base', 'link']
    const first = duplicateStyleKey('link', keys)
    keys.push(first)
    expect([first, duplicateStyleKey('link', keys)]).toEqual(['link_copy', 'link_copy2'])
    expect(duplicateStyleKey('link', ['link_copy', 'link_copy2', 'link_copy4'])).toBe('link_copy3')
  })
})

describe('saving the style form', () => {
  test.each<[string, StyleForm, 'add' | 'edit', string]>([
    ['empty key', form({ key: '   ' }), 'add', 'error.keyRequired'],
    ['starting with a digit', form({ key: '9lives' }), 'add', 'error.keyRule'],
    ['a character outside the rule', form({ key: 'a.b' }), 'add', 'error.keyRule'],
    ['an existing key in other case', form({ key: 'Strong' }), 'add', 'error.keyExists'],
  ])('%s is refused', (_n, f, mode, problem) => {
    expect(styleFromForm(f, mode, ['base', 'strong'])).toEqual({ ok: false, problem })
  })

  test('editing keeps its own key; the record drops empty parts and unworking groups and animations', () => {
    const result = styleFromForm(
      form({
        key: 'Strong',
        description: '  ',
        font: ' Mulish-400 ',
        css: ['font-weight: bold'],
        groups: [
          { selector: ':hover', css: [] },
          { selector: ' :focus ', css: ['outline: none'] },
        ],
        animations: [{ key: 'pulse', animation: '' }],
      }),
      'edit',
      ['strong'],
    )
    expect(result).toEqual({
      ok: true,
      style: { key: 'strong', font: 'Mulish-400', css: ['font-weight: bold'], groups: [{ selector: ':focus', css: ['outline: none'] }] },
    })
  })

  test('a group without declarations stores no groups at all; the written key order is fixed', () => {
    const r = styleFromForm(form({ key: 'x', description: 'D', css: [], groups: [{ selector: ':hover', css: [] }], animations: [{ key: 'a', animation: 'to{}' }] }), 'add', [])
    expect(r.ok && r.style).toEqual({ key: 'x', description: 'D', css: [], animations: [{ key: 'a', animation: 'to{}' }] })
    expect(r.ok && Object.keys(r.style)).toEqual(['key', 'description', 'css', 'animations'])
  })

  test('the form never shares lists with the stored record', () => {
    const f = form({ key: 'x', css: ['a: b'], groups: [{ selector: ':hover', css: ['c: d'] }] })
    const r = styleFromForm(f, 'add', [])
    f.css.push('e: f')
    f.groups[0].css.push('g: h')
    expect(r.ok && r.style).toEqual({ key: 'x', css: ['a: b'], groups: [{ selector: ':hover', css: ['c: d'] }] })
  })

  test.each([
    ['', 'link', 'error.renameRequired'],
    ['1abc', 'link', 'error.keyRule'],
    ['Base', 'link', 'error.keyExists'],
  ])('renaming to %j is refused', (entry, current, problem) => {
    expect(checkRenamedStyleKey(entry, current, ['base', 'link'])).toEqual({ ok: false, problem })
  })

  test('renaming lower-cases and trims the entry', () => {
    expect(checkRenamedStyleKey('  Accent ', 'link', ['base', 'link'])).toEqual({ ok: true, key: 'accent' })
    expect(checkRenamedStyleKey('LINK', 'link', ['base', 'link'])).toEqual({ ok: true, key: 'link' })
  })

  test('advanced options count working groups plus one for any animations', () => {
    expect(advancedOptionsCount({ groups: [{ selector: ':hover', css: ['a: b'] }, { selector: '', css: ['a: b'] }], animations: [{ key: '', animation: '' }] })).toBe(2)
    expect(advancedOptionsCount({ groups: [], animations: [] })).toBe(0)
  })
})

describe('text colour binding', () => {
  test('reads the first hex colour declaration', () => {
    expect(textColourOf(['color: red', 'color: #62b5c6;', 'color: #000'])).toBe('#62b5c6')
    expect(textColourOf(['background-color: #fff'])).toBe('')
  })
  test('replaces, appends or removes it', () => {
    expect(withTextColour(['font-weight: bold', 'color: #111111'], '#abcdef')).toEqual(['font-weight: bold', 'color: #abcdef'])
    expect(withTextColour(['color: red'], '#abcdef')).toEqual(['color: red', 'color: #abcdef'])
    expect(withTextColour(['color: #111111', 'x: y'], '')).toEqual(['x: y'])
  })
})

describe('reading styles.json', () => {
  test('keeps known and unknown fields, drops entries without a key, tolerates junk', () => {
    expect(stylesFromJson({ key: 'x' })).toEqual([])
    expect(
      stylesFromJson([
        { key: 'base', description: '', css: ['color: #fff', 3] },
        { css: [] },
        { key: 'fancy', font: 'Lora-700', css: 'oops', groups: [{ selector: ':hover' }], animations: [{ key: 'a' }], note: 'kept' },
      ]),
    ).toEqual([
      { key: 'base', css: ['color: #fff'] },
      { key: 'fancy', font: 'Lora-700', css: [], groups: [{ selector: ':hover', css: [] }], animations: [{ key: 'a', animation: '' }], note: 'kept' },
    ])
  })
})
