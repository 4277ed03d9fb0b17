// The character file (.zvch): its current form, the conversion of older forms on opening, and the
// text the editor writes. Keys the editor does not know are carried through so that a save never
// loses what another tool (or a newer editor) put into the file.
import type { DocumentFormat } from '@/kit/document/documentModel'
import { isPlainObject } from '@/kit/plainValues'

export type CharacterPropertyType = 'string' | 'number' | 'file'

export interface CharacterProperty {
  type: CharacterPropertyType
  /** text for "string"; a number or "" (while empty) for "number"; a project path or "" for "file" */
  value: string | number
}

export type CharacterProperties = Record<string, CharacterProperty>

export interface CharacterVariant {
  image?: string
  properties: CharacterProperties
}

export interface CharacterDocument {
  key: string
  name: string
  description: string
  image?: string
  idleSubScene?: string
  tags: string[]
  variants: Record<string, CharacterVariant>
  properties: CharacterProperties
  /** top-level keys of the file that are not part of the form above, in their original order */
  extra: Record<string, unknown>
}

export const CHARACTER_KEY_MAX_LENGTH = 20
export const CHARACTER_TAG_MAX_LENGTH = 30

const KNOWN_KEYS = new Set([
  'key',
  'name',
  'description',
  'image',
  'idleImage',
  'idleSubScene',
  'tags',
  'variants',
  'emotes',
  'properties',
])


function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function optionalPath(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined
}

function bareValueText(value: unknown): string {
  if (typeof value === 'string') return value
  if (value === null || value === undefined) return ''
  return JSON.stringify(value)
}

function numberValue(value: unknown): number | '' {
  if (typeof value === 'number' && Number.isFinite(value)) return value
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value)
  return ''
}

/** One property as found in a file: a typed record, or (older files) a bare value. */
export function toCharacterProperty(raw: unknown): CharacterProperty {
  if (isPlainObject(raw) && ('type' in raw || 'value' in raw)) {
    const value = raw.value
    switch (raw.type) {
      case 'number':
        return { type: 'number', value: numberValue(value) }
      case 'file':
        return { type: 'file', value: text(value) }
      case 'string':
        return { type: 'string', value: bareValueText(value) }
      default:
        return toCharacterProperty(value)
    }
  }
  if (typeof raw === 'number' && Number.isFinite(raw)) return { type: 'number', value: raw }
  return { type: 'string', value: bareValueText(raw) }
}

function toProperties(raw: unknown): CharacterProperties {
  const out: CharacterProperties = {}
  if (!isPlainObject(raw)) return out
  for (const [key, value] of Object.entries(raw)) out[key] = toCharacterProperty(value)
  return out
}

function toVariant(raw: unknown): CharacterVariant {
  if (typeof raw === 'string') return raw === '' ? { properties: {} } : { image: raw, properties: {} }
  if (!isPlainObject(raw)) return { properties: {} }
  const image = optionalPath(raw.image)
  return image === undefined ? { properties: toProperties(raw.properties) } : { image, properties: toProperties(raw.properties) }
}

/** The variants record of a file: `variants`, else the older `emotes`, else none. */
export function rawVariantsOf(raw: Record<string, unknown>): Record<string, unknown> {
  if (isPlainObject(raw.variants)) return raw.variants
  if (isPlainObject(raw.emotes)) return raw.emotes
  return {}
}

/** Converts whatever a character file holds into the current form. Anything not an object gives an empty character. */
export function characterFromJson(raw: unknown): CharacterDocument {
  const src = isPlainObject(raw) ? raw : {}
  const doc: CharacterDocument = {
    key: text(src.key),
    name: text(src.name),
    description: text(src.description),
    tags: Array.isArray(src.tags) ? src.tags.filter((t): t is string => typeof t === 'string') : [],
    variants: {},
    properties: toProperties(src.properties),
    extra: {},
  }
  const image = optionalPath(src.image) ?? optionalPath(src.idleImage)
  if (image !== undefined) doc.image = image
  const idleSubScene = optionalPath(src.idleSubScene)
  if (idleSubScene !== undefined) doc.idleSubScene = idleSubScene
  for (const [name, variant] of Object.entries(rawVariantsOf(src))) doc.variants[name] = toVariant(variant)
  for (const [key, value] of Object.entries(src)) if (!KNOWN_KEYS.has(key)) doc.extra[key] = value
  return doc
}

/** The object written to the file, keys in the file's fixed order; unset optional keys are left out. */
export function characterToJson(doc: CharacterDocument): Record<string, unknown> {
  const out: Record<string, unknown> = { key: doc.key, name: doc.name, description: doc.description }
  if (doc.image) out.image = doc.image
  if (doc.idleSubScene) out.idleSubScene = doc.idleSubScene
  out.tags = [...doc.tags]
  const variants: Record<string, unknown> = {}
  for (const [name, v] of Object.entries(doc.variants)) {
    variants[name] = v.image ? { image: v.image, properties: propertiesToJson(v.properties) } : { properties: propertiesToJson(v.properties) }
  }
  out.variants = variants
  out.properties = propertiesToJson(doc.properties)
  for (const [key, value] of Object.entries(doc.extra)) if (!(key in out) && !KNOWN_KEYS.has(key)) out[key] = value
  return out
}

function propertiesToJson(props: CharacterProperties): Record<string, CharacterProperty> {
  const out: Record<string, CharacterProperty> = {}
  for (const [key, p] of Object.entries(props)) out[key] = { type: p.type, value: p.value }
  return out
}

export function characterToText(doc: CharacterDocument): string {
  return JSON.stringify(characterToJson(doc), null, 2)
}

/** The character an empty file stands for: key = the file's base name, name = that key in title case. */
export function freshCharacter(baseName: string): CharacterDocument {
  const name = baseName
    .replace(/_/g, ' ')
    .split(' ')
    .map((w) => (w ? w[0].toUpperCase() + w.slice(1) : w))
    .join(' ')
  return { key: baseName, name, description: '', tags: [], variants: {}, properties: {}, extra: {} }
}

export type CharacterReadResult =
  | { ok: true; doc: CharacterDocument }
  /** the file holds text that is not JSON: it must not be overwritten without the author's say */
  | { ok: false; error: string }

/**
 * Why a parsed file is not a character, or null when it is one. Older forms are accepted (Data model),
 * but a value of the wrong kind where a character has its fields means some other file: read as a
 * blank form, a save would replace it.
 */
export function characterShapeProblem(raw: unknown): string | null {
  if (!isPlainObject(raw)) return 'The file does not hold a character (expected a JSON object).'
  for (const key of ['key', 'name', 'description'] as const) {
    if (raw[key] !== undefined && typeof raw[key] !== 'string') return `The file does not hold a character: "${key}" is not text.`
  }
  for (const key of ['variants', 'emotes', 'properties'] as const) {
    if (raw[key] !== undefined && !isPlainObject(raw[key])) return `The file does not hold a character: "${key}" is not an object.`
  }
  if (raw.tags !== undefined && !Array.isArray(raw.tags)) return 'The file does not hold a character: "tags" is not a list.'
  if (raw.key === undefined && raw.name === undefined) return 'The file does not hold a character: it has neither "key" nor "name".'
  return null
}

/** Reads a character file's text; nothing or blank text stands for a fresh character. */
export function readCharacterText(raw: string | null, baseName: string): CharacterReadResult {
  if (raw === null || raw.trim() === '') return { ok: true, doc: freshCharacter(baseName) }
  let parsed: unknown
  try {
    parsed = JSON.parse(raw)
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : String(err) }
  }
  const problem = characterShapeProblem(parsed)
  return problem ? { ok: false, error: problem } : { ok: true, doc: characterFromJson(parsed) }
}

/** The key rule applied while typing: lower case, whitespace runs as "_", only a-z 0-9 _ -, at most 20. */
export function normaliseCharacterKey(input: string): string {
  return input
    .toLowerCase()
    .replace(/\s+/g, '_')
    .replace(/[^a-z0-9_-]/g, '')
    .slice(0, CHARACTER_KEY_MAX_LENGTH)
}

/** Tags as node tags are: trimmed, lower case, whitespace runs as "_". */
export function normaliseTag(input: string): string {
  return input.trim().toLowerCase().replace(/\s+/g, '_')
}

/** The character's mirror in its file meta: key and the variant names in order. */
export function characterMetaProps(doc: CharacterDocument): { key: string; variants: string[] } {
  return { key: doc.key, variants: Object.keys(doc.variants) }
}

/** Whether the file meta's props lag behind the document (key, or variant names entry by entry). */
export function characterMetaIsStale(props: Record<string, unknown> | undefined, doc: CharacterDocument): boolean {
  const names = Object.keys(doc.variants)
  const stored = props?.variants
  if (props?.key !== doc.key) return true
  if (!Array.isArray(stored) || stored.length !== names.length) return true
  return names.some((n, i) => stored[i] !== n)
}

function baseNameOfPath(path: readonly string[]): string {
  const file = path.at(-1) ?? ''
  const dot = file.lastIndexOf('.')
  return dot > 0 ? file.slice(0, dot) : file
}

/** The character file as a document: blank or missing stands for a fresh character, anything else must be one. */
export const characterFormat: DocumentFormat<CharacterDocument> = {
  parse(text, path) {
    return readCharacterText(text, baseNameOfPath(path))
  },
  serialise: characterToText,
  missing: (path) => freshCharacter(baseNameOfPath(path)),
}
