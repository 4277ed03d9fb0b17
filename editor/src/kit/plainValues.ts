/** A JSON object: not null, not an array. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === 'object' && !Array.isArray(value)
}

/** What a value is, in the words of a problem text ("null", "a list", "text", ...). */
export function describeValue(v: unknown): string {
  if (v === null) return 'null'
  if (Array.isArray(v)) return 'a list'
  switch (typeof v) {
    case 'string':
      return 'text'
    case 'number':
      return 'a number'
    case 'boolean':
      return v ? 'true' : 'false'
    case 'object':
      return 'an object'
    default:
      return typeof v
  }
}

/** A deep copy through JSON (what the stores hold is JSON data). */
export function jsonCopy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T)
}
