// Shape checks for editor state read back from local storage, where anything may have been written,
// and the one plain-object test that readers of project files share.

/** A plain JSON object: not null, not a list. */
export function isRecord(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === 'object' && !Array.isArray(v)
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

export function isPath(v: unknown): v is string[] {
  return Array.isArray(v) && v.every((s) => typeof s === 'string')
}

/** Enough of a node tree's shape (2D or 3D) that the tree, canvas and inspector can walk it. */
export function isNodeTree(v: unknown): boolean {
  return (
    isRecord(v) &&
    typeof v.id === 'string' &&
    typeof v.type === 'string' &&
    isRecord(v.props) &&
    Array.isArray(v.children) &&
    v.children.every(isNodeTree)
  )
}

/** Whether every listed field that is present passes its check (absent fields keep their defaults). */
export function fieldsPass(saved: Record<string, unknown>, checks: Record<string, (v: unknown) => boolean>): boolean {
  return Object.entries(checks).every(([key, ok]) => !(key in saved) || ok(saved[key]))
}
