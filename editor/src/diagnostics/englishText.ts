// The English texts of diagnostics straight from the English catalogue file, for the command line,
// which prints English and should not carry the editor's whole message machinery and nine languages.
import english from '@/kit/catalogue/en/diagnostics.json'
import type { Diagnostic, DiagnosticCode } from './codes'
import { diagnosticPlace } from './place'

const messages = english as Record<string, { message: string; explanation: string }>

/** A catalogue text with its values put in: "{name}" takes a value, "{'{'}" stands for a literal "{". */
export function fillMessage(template: string, args: Record<string, string | number> = {}): string {
  return template.replace(/\{'([^']*)'\}|\{\s*(\w+)\s*\}/g, (_m, literal: string | undefined, name: string | undefined) =>
    literal !== undefined ? literal : Object.prototype.hasOwnProperty.call(args, name!) ? String(args[name!]) : `{${name}}`,
  )
}

export function englishMessage(d: Pick<Diagnostic, 'code' | 'args'>): string {
  return fillMessage(messages[d.code]?.message ?? d.code, d.args)
}

export function englishExplanation(code: DiagnosticCode): string {
  return fillMessage(messages[code]?.explanation ?? '')
}

/** `path[#part]:line:column: severity code message`, in English. */
export function englishLine(d: Diagnostic): string {
  return `${diagnosticPlace(d)}: ${d.severity} ${d.code} ${englishMessage(d)}`
}
