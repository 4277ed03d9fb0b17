// The texts of diagnostics, from the message catalogue (group "diagnostics"), and the one-line form
// the command line prints.
import { t } from '@/kit/catalogue'
import type { Diagnostic, DiagnosticCode } from './codes'

export function diagnosticMessage(d: Pick<Diagnostic, 'code' | 'args'>): string {
  return t(`diagnostics.${d.code}.message`, d.args)
}

export function diagnosticExplanation(code: DiagnosticCode): string {
  return t(`diagnostics.${code}.explanation`)
}

/**
 * Where a problem is: the file; after "#" the part of it that line and column count in (a chapter
 * node's id, or "script" for a scene's own script); then line and column.
 */
export function diagnosticPlace(d: Diagnostic): string {
  const part = d.nodeId ?? (d.inScript ? 'script' : undefined)
  return `${d.path}${part !== undefined ? `#${part}` : ''}:${d.line}:${d.column}`
}

/** `path[#node]:line:column: severity code message` */
export function diagnosticLine(d: Diagnostic): string {
  return `${diagnosticPlace(d)}: ${d.severity} ${d.code} ${diagnosticMessage(d)}`
}
