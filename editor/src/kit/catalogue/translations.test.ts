import { describe, expect, test } from 'vitest'
import { LANGUAGES } from './index'

// Every language is checked against English, file by file, on the raw JSON so that a key that exists only in a
// translation (a typo, a renamed English key) is caught as well as one that is missing.

/** Groups that stay English in every language: their keys must be absent so that the English fallback shows. */
const ENGLISH_ONLY_GROUPS = ['nagScreen']

type Tree = { [key: string]: string | Tree }

const files = import.meta.glob<Tree>('./*/*.json', { eager: true, import: 'default' })

function catalogue(language: string): Map<string, string> {
  const flat = new Map<string, string>()
  const walk = (prefix: string, node: string | Tree) => {
    if (typeof node === 'string') flat.set(prefix, node)
    else for (const [k, v] of Object.entries(node)) walk(`${prefix}.${k}`, v)
  }
  for (const [file, tree] of Object.entries(files)) {
    const match = /^\.\/([^/]+)\/([^/]+)\.json$/.exec(file)
    if (match && match[1] === language) walk(match[2], tree)
  }
  return flat
}

const isEnglishOnly = (key: string) => key.split('.').some((segment) => ENGLISH_ONLY_GROUPS.includes(segment))

// `{'@'}`-style literals, named placeholders, and the bare characters the message syntax gives a meaning to.
const TOKEN = /\{'[^']*'\}|\{\s*([A-Za-z_]\w*)\s*\}|[|@]/g

function shape(message: string) {
  const placeholders = new Set<string>()
  const literals: string[] = []
  let pipes = 0
  let ats = 0
  for (const m of message.matchAll(TOKEN)) {
    if (m[1]) placeholders.add(m[1])
    else if (m[0] === '|') pipes++
    else if (m[0] === '@') ats++
    else literals.push(m[0])
  }
  return { placeholders: [...placeholders].sort(), literals: literals.sort(), pluralForms: pipes + 1, bareAts: ats }
}

const english = catalogue('en')
const translated = LANGUAGES.map((l) => l.code).filter((code) => code !== 'en')

describe('the shape of a message', () => {
  test.each([
    ['{n} item | {n} items', { placeholders: ['n'], literals: [], pluralForms: 2, bareAts: 0 }],
    ["hello{'@'}example.com", { placeholders: [], literals: ["{'@'}"], pluralForms: 1, bareAts: 0 }],
    ["from {'{'} a {'}'} to {name}", { placeholders: ['name'], literals: ["{'{'}", "{'}'}"], pluralForms: 1, bareAts: 0 }],
    ['{names} in "{folder}" | { names } in {folder}', { placeholders: ['folder', 'names'], literals: [], pluralForms: 2, bareAts: 0 }],
    ['hello@example.com', { placeholders: [], literals: [], pluralForms: 1, bareAts: 1 }],
  ])('%s', (message, expected) => {
    expect(shape(message)).toEqual(expected)
  })
})

describe.each(translated)('the %s catalogue', (language) => {
  const messages = catalogue(language)

  test('has exactly the English keys, without the groups that stay English', () => {
    const expected = [...english.keys()].filter((key) => !isEnglishOnly(key)).sort()
    expect([...messages.keys()].sort()).toEqual(expected)
  })

  test('keeps every message’s placeholders, literal characters and plural forms, and leaves none empty', () => {
    const faults: string[] = []
    for (const [key, message] of messages) {
      const source = english.get(key)
      if (source === undefined) continue
      const want = shape(source)
      const have = shape(message)
      if (have.placeholders.join() !== want.placeholders.join())
        faults.push(`${key}: placeholders {${have.placeholders}} instead of {${want.placeholders}}`)
      if (have.literals.join() !== want.literals.join())
        faults.push(`${key}: literal characters ${have.literals} instead of ${want.literals}`)
      if (have.bareAts !== want.bareAts) faults.push(`${key}: a bare @ (write {'@'} as English does)`)
      if (have.pluralForms !== want.pluralForms)
        faults.push(`${key}: ${have.pluralForms} plural forms instead of ${want.pluralForms}`)
      if (message.split('|').some((form) => form.trim() === '')) faults.push(`${key}: empty message or plural form`)
    }
    expect(faults).toEqual([])
  })
})
