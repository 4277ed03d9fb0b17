import type { Diagnostic } from './codes'

/**
 * Where a problem is: the file; after "#" the part of it that line and column count in (a chapter
 * node's id, or "script" for a scene's own script); then line and column.
 */
export function diagnosticPlace(d: Diagnostic): string {
  const part = d.nodeId ?? (d.inScript ? 'script' : undefined)
  return `${d.path}${part !== undefined ? `#${part}` : ''}:${d.line}:${d.column}`
}
