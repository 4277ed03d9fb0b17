// Shape checks for editor state read back from local storage, where anything may have been written,
// built on the kit's plain-value checks.

import { describeValue, isPlainObject } from '@/kit/plainValues'

// Readers of stored shapes import the plain-object test from here under this name as well.
export { describeValue, isPlainObject as isRecord }
const isRecord = isPlainObject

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
