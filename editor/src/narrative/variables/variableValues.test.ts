import { describe, expect, test } from 'vitest'
import { t } from '@/kit/catalogue'
import {
  emptyVariableForm,
  variableFromForm,
  variableKind,
  variableSummary,
  variableToForm,
  type VariableForm,
} from './variableValues'

const form = (patch: Partial<VariableForm>): VariableForm => ({ ...emptyVariableForm(), name: 'v', ...patch })
const message = (r: ReturnType<typeof variableFromForm>) => (r.ok ? r.value : t(`variableManager.${r.problem}`))

describe('saving a variable', () => {
  test.each<[string, VariableForm, 'add' | 'edit', unknown]>([
    ['number text becomes a number', form({ name: 'lives', type: 'number', value: '10' }), 'add', 10],
    ['an empty number field stores 0', form({ type: 'number', value: '' }), 'add', 0],
    ['text typed as a string, then switched to number', form({ type: 'number', value: 'abc' }), 'add', 'Please enter a valid number'],
    ['Infinity cannot be written as JSON', form({ type: 'number', value: 'Infinity' }), 'add', 'Please enter a valid number'],
    ['an empty name', form({ name: '  ', type: 'number', value: 'abc' }), 'add', 'Please enter a variable name'],
    ['a taken name when adding', form({ name: 'score', type: 'number', value: '1' }), 'add', 'A variable with this name already exists'],
    ['a taken name when editing is the variable itself', form({ name: 'score', type: 'number', value: '1' }), 'edit', 1],
    ['the value is checked before the name is', form({ name: 'score', type: 'object', value: '{bad json' }), 'add', 'Invalid value format. Please check your input.'],
    ['an object from JSON', form({ type: 'object', value: '{"a": 1}' }), 'add', { a: 1 }],
    ['JSON that is not an object', form({ type: 'object', value: '[1]' }), 'add', 'Invalid value format. Please check your input.'],
    ['an array of item texts', form({ type: 'array', value: ['x', 'y'] }), 'add', ['x', 'y']],
    ['an array without items', form({ type: 'array', value: '' }), 'add', []],
    ['a boolean', form({ type: 'boolean', value: false }), 'add', false],
    ['a string keeps its spaces', form({ type: 'string', value: ' hi ' }), 'add', ' hi '],
  ])('%s', (_n, f, mode, expected) => {
    expect(message(variableFromForm(f, mode, { score: 10 }))).toEqual(expected)
  })

  test('editing preselects the kind and shows the value in its editor', () => {
    expect(variableToForm('a', 3)).toEqual({ name: 'a', type: 'number', value: '3' })
    expect(variableToForm('a', true)).toEqual({ name: 'a', type: 'boolean', value: true })
    expect(variableToForm('a', ['x', 2])).toEqual({ name: 'a', type: 'array', value: ['x', '2'] })
    expect(variableToForm('a', { b: 1 })).toEqual({ name: 'a', type: 'object', value: '{\n  "b": 1\n}' })
  })

  test('items left as they were keep their type when one item of a mixed array is edited', () => {
    const previous = [1, true, 'x', null, { k: 2 }, 1]
    const form = variableToForm('mixed', previous)
    const items = form.value as string[]
    items[2] = 'y' // edited
    items.splice(0, 1) // the first 1 removed; the second keeps its number
    items.push('42') // typed: a string, as the list editor only types text
    expect(message(variableFromForm(form, 'edit', { mixed: previous }, previous))).toEqual([true, 'y', null, { k: 2 }, 1, '42'])
    // Without a previous value (adding), every item is the text typed.
    expect(message(variableFromForm({ ...form, name: 'other' }, 'add', {}))).toEqual(['true', 'y', 'null', '{"k":2}', '1', '42'])
  })
})

describe('variable cards', () => {
  test.each<[unknown, string, string]>([
    ['hello', 'string', '"hello"'],
    ['x'.repeat(60), 'string', `"${'x'.repeat(50)}..."`],
    ['y'.repeat(50), 'string', `"${'y'.repeat(50)}"`],
    [10, 'number', '10'],
    [false, 'boolean', 'false'],
    [['x', 'y'], 'array', '[2 items]'],
    [['x'], 'array', '[1 item]'],
    [[], 'array', '[0 items]'],
    [{ a: 1 }, 'object', '{1 key}'],
    [{ a: 1, b: 2 }, 'object', '{2 keys}'],
    [null, 'null', 'null'],
  ])('%j is a %s shown as %s', (value, kind, summary) => {
    expect(variableKind(value)).toBe(kind)
    expect(variableSummary(value, t as never)).toBe(summary)
  })
})
