// What the project check says before a build: its errors and warnings go into the build log first,
// and an error stops the build unless the author chose to build anyway. Notes (an asset nothing
// uses) are for the Problems panel, not for every build's log.
import type { Diagnostic } from '@/diagnostics/codes'

export interface PreBuildDecision {
  /** Whether the build goes ahead. */
  proceed: boolean
  errors: Diagnostic[]
  warnings: Diagnostic[]
}

export function preBuildDecision(found: readonly Diagnostic[], force: boolean): PreBuildDecision {
  const errors = found.filter((d) => d.severity === 'error')
  const warnings = found.filter((d) => d.severity === 'warning')
  return { proceed: errors.length === 0 || force, errors, warnings }
}
