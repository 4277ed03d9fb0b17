// The catalogue of problems the diagnostics report. Each code is a promise to authors, whose CI
// scripts, notes and searches name it: a code is never reused for another problem and never
// renumbered. A check that goes away leaves its code retired here, marked so, rather than free.
//
// ZV1xxx markup of a node, ZV2xxx the story graph, ZV3xxx references to project files and records,
// ZV4xxx scenes. The message and the explanation (with an example of the fix) of every code live in
// the message catalogue under diagnostics.<code>.message and diagnostics.<code>.explanation.

export type Severity = 'error' | 'warning' | 'info'

export interface CodeEntry {
  severity: Severity
  /** A short name for the code's rule, for readers of this file and of the JSON output. */
  rule: string
}

export const DIAGNOSTIC_CODES = {
  // markup
  ZV1001: { severity: 'error', rule: 'unclosed-block' },
  ZV1002: { severity: 'warning', rule: 'unclosed-tag' },
  ZV1003: { severity: 'warning', rule: 'stray-closing-tag' },
  ZV1004: { severity: 'warning', rule: 'mismatched-closing-tag' },
  ZV1005: { severity: 'error', rule: 'unrecognised-block' },
  ZV1006: { severity: 'error', rule: 'if-on-one-line' },
  ZV1007: { severity: 'error', rule: 'else-without-if' },
  ZV1008: { severity: 'error', rule: 'malformed-for' },
  ZV1009: { severity: 'error', rule: 'malformed-call-block' },
  ZV1010: { severity: 'warning', rule: 'unclosed-comment' },
  ZV1011: { severity: 'info', rule: 'bracket-shown-as-text' },
  ZV1012: { severity: 'warning', rule: 'action-not-a-call' },
  ZV1013: { severity: 'warning', rule: 'unknown-action' },
  ZV1014: { severity: 'error', rule: 'action-argument-count' },
  ZV1015: { severity: 'error', rule: 'action-argument-kind' },
  ZV1016: { severity: 'warning', rule: 'action-unknown-keyword' },
  ZV1017: { severity: 'error', rule: 'action-parenthesis-not-closed' },
  ZV1018: { severity: 'error', rule: 'expression-blocked' },
  ZV1019: { severity: 'error', rule: 'expression-syntax' },
  ZV1020: { severity: 'warning', rule: 'set-undefined-variable' },
  ZV1021: { severity: 'warning', rule: 'variable-never-set' },
  ZV1022: { severity: 'warning', rule: 'for-not-iterable' },
  // story graph
  ZV2001: { severity: 'error', rule: 'broken-link' },
  ZV2002: { severity: 'warning', rule: 'unreachable-node' },
  ZV2003: { severity: 'error', rule: 'no-start-node' },
  ZV2004: { severity: 'warning', rule: 'several-start-nodes' },
  ZV2005: { severity: 'error', rule: 'duplicate-node-id' },
  ZV2006: { severity: 'warning', rule: 'chapter-never-started' },
  ZV2007: { severity: 'error', rule: 'unreadable-chapter' },
  // references
  ZV3001: { severity: 'error', rule: 'unknown-character' },
  ZV3002: { severity: 'warning', rule: 'unknown-variant' },
  ZV3003: { severity: 'warning', rule: 'unknown-style' },
  ZV3004: { severity: 'error', rule: 'unknown-audio' },
  ZV3005: { severity: 'error', rule: 'unknown-scene' },
  ZV3006: { severity: 'info', rule: 'unused-asset' },
  ZV3007: { severity: 'error', rule: 'missing-file' },
  ZV3008: { severity: 'warning', rule: 'unknown-font' },
  // scenes
  ZV4001: { severity: 'error', rule: 'script-syntax' },
  ZV4002: { severity: 'error', rule: 'missing-handler' },
  ZV4003: { severity: 'error', rule: 'sub-scene-cycle' },
  ZV4004: { severity: 'error', rule: 'dom-key-collision' },
  ZV4005: { severity: 'error', rule: 'unreadable-scene' },
} as const satisfies Record<string, CodeEntry>

export type DiagnosticCode = keyof typeof DIAGNOSTIC_CODES

export function severityOf(code: DiagnosticCode): Severity {
  return DIAGNOSTIC_CODES[code].severity
}

/** A problem found in a project file. Offsets are into the text the check read (a node's content for markup). */
export interface Diagnostic {
  code: DiagnosticCode
  severity: Severity
  /** The project path, "/"-joined. */
  path: string
  /** Where in the file: the chapter node id for markup and graph problems. */
  nodeId?: string
  /** Set when line and column count in a scene's own script rather than in the file. */
  inScript?: true
  /** [from, to) in the checked text (the node's content, the scene script), when there is one. */
  from?: number
  to?: number
  /** 1-based line and column in the file as an author sees it (the node's content for chapters). */
  line: number
  column: number
  /** Values for the message's placeholders. */
  args: Record<string, string | number>
}
