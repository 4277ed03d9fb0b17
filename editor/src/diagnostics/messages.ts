// The texts of diagnostics, from the message catalogue (group "diagnostics"), and the one-line form
// the command line prints.
import { t } from '@/kit/catalogue'
import type { Diagnostic, DiagnosticCode } from './codes'
import { diagnosticPlace } from './place'

export { diagnosticPlace }

export function diagnosticMessage(d: Pick<Diagnostic, 'code' | 'args'>): string {
  return t(`diagnostics.${d.code}.message`, d.args)
}

export function diagnosticExplanation(code: DiagnosticCode): string {
  return t(`diagnostics.${code}.explanation`)
}

/** `path[#part]:line:column: severity code message`, in the editor's language. */
export function diagnosticLine(d: Diagnostic): string {
  return `${diagnosticPlace(d)}: ${d.severity} ${d.code} ${diagnosticMessage(d)}`
}
