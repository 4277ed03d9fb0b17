// Story variable values as the variables manager shows and edits them.

import { isPlainObject } from '@/kit/plainValues'

export type VariableType = 'string' | 'number' | 'boolean' | 'array' | 'object'
export const VARIABLE_TYPES: VariableType[] = ['string', 'number', 'boolean', 'array', 'object']

/** "array" for lists, "null" for null, otherwise the value's basic type name. */
export function variableKind(value: unknown): string {
  if (Array.isArray(value)) return 'array'
  if (value === null) return 'null'
  return typeof value
}

type Translate = (key: string, named: Record<string, unknown> | number, plural?: number) => string

const SHORT_TEXT = 50

/** The short form of a value on its card; `t` gives the counted words for lists and records. */
export function variableSummary(value: unknown, t: Translate): string {
  if (typeof value === 'string') return value.length > SHORT_TEXT ? `"${value.slice(0, SHORT_TEXT)}..."` : `"${value}"`
  if (Array.isArray(value)) return `[${t('variableManager.items', { n: value.length }, value.length)}]`
  if (value !== null && typeof value === 'object') {
    const n = Object.keys(value).length
    return `{${t('variableManager.keys', { n }, n)}}`
  }
  return String(value)
}

/**
 * The form's value while the author types. One slot serves every type, so that switching the type
 * keeps what was entered until it is edited: text for string, number and object; a boolean; a list
 * of item texts for arrays.
 */
export type FormValue = string | boolean | string[]

export interface VariableForm {
  name: string
  type: VariableType
  value: FormValue
}

export function emptyVariableForm(): VariableForm {
  return { name: '', type: 'string', value: '' }
}

/** How one array item reads in the list editor: strings as they are, anything else as JSON. */
const itemText = (item: unknown): string => (typeof item === 'string' ? item : JSON.stringify(item))

/**
 * The array an edited item list stands for. The list editor only types strings, so an item that
 * still reads exactly as one of the previous value's items is that item again: editing one entry of
 * [1, true, "x"] must not turn the number and the boolean into text.
 */
function itemsFromTexts(texts: string[], previous: unknown): unknown[] {
  if (!Array.isArray(previous)) return [...texts]
  const unused = new Map<string, unknown[]>()
  for (const item of previous) {
    const key = itemText(item)
    unused.set(key, [...(unused.get(key) ?? []), item])
  }
  return texts.map((text) => {
    const same = unused.get(text)
    return same && same.length ? same.shift() : text
  })
}

/** The form for editing an existing variable: its kind preselected, its value in that type's editor. */
export function variableToForm(name: string, value: unknown): VariableForm {
  if (typeof value === 'string') return { name, type: 'string', value }
  if (typeof value === 'number') return { name, type: 'number', value: String(value) }
  if (typeof value === 'boolean') return { name, type: 'boolean', value }
  if (Array.isArray(value)) return { name, type: 'array', value: value.map(itemText) }
  return { name, type: 'object', value: JSON.stringify(value, null, 2) }
}

/** Catalogue keys (under `variableManager.`) of the alerts that refuse a form. */
export type VariableProblem = 'error.nameRequired' | 'error.invalidNumber' | 'error.invalidFormat' | 'error.nameExists'

function asText(value: FormValue): string {
  if (Array.isArray(value)) return value.join(',')
  return String(value)
}

/**
 * Converts the entered value to the chosen type, or names the problem. `previous` is the value being
 * edited, if any: array items left as they were keep their type.
 */
export function convertVariableValue(type: VariableType, value: FormValue, previous?: unknown): { ok: true; value: unknown } | { ok: false; problem: VariableProblem } {
  switch (type) {
    case 'string':
      return { ok: true, value: asText(value) }
    case 'number': {
      const text = asText(value).trim()
      // An emptied number field counts as 0. Infinity would be written to JSON as null, so only
      // finite numbers are accepted.
      const n = text === '' ? 0 : Number(text)
      return typeof value === 'boolean' || !Number.isFinite(n) ? { ok: false, problem: 'error.invalidNumber' } : { ok: true, value: n }
    }
    case 'boolean':
      return { ok: true, value: value === true || value === 'true' }
    case 'array':
      return { ok: true, value: Array.isArray(value) ? itemsFromTexts(value, previous) : [] }
    case 'object': {
      try {
        const parsed: unknown = JSON.parse(asText(value))
        if (isPlainObject(parsed)) return { ok: true, value: parsed }
      } catch {
        // falls through to the format message
      }
      return { ok: false, problem: 'error.invalidFormat' }
    }
  }
}

/**
 * The checks of saving, first failure wins: name, value, and (when adding) a name already in use.
 * `previous` is the value of the variable being edited.
 */
export function variableFromForm(
  form: VariableForm,
  mode: 'add' | 'edit',
  existing: Record<string, unknown>,
  previous?: unknown,
): { ok: true; name: string; value: unknown } | { ok: false; problem: VariableProblem } {
  const name = form.name.trim()
  if (name === '') return { ok: false, problem: 'error.nameRequired' }
  const converted = convertVariableValue(form.type, form.value, previous)
  if (!converted.ok) return converted
  if (mode === 'add' && Object.prototype.hasOwnProperty.call(existing, name)) return { ok: false, problem: 'error.nameExists' }
  return { ok: true, name, value: converted.value }
}
