// Markup the game will not read as the author meant, found as it is typed. Kept apart from the
// colouring so that a later list of diagnostics can take these checks over as they are.
//
// Square brackets always open an action, and an action is a call: `[Name(…)]`. Written as a style
// tag, `[b]bold[/b]` is coloured like an action, yet the game only dispatches events named "b" and
// "/b" and shows the word unstyled. Style tags use angle brackets: `<b>bold</b>`.
import { tokenise, type Tokenised } from './markupHighlight'
import type { Diagnostic as LintDiagnostic } from '@codemirror/lint'
import { checkMarkup, type MarkupContext } from '@/diagnostics/checkMarkup'
import { severityOf } from '@/diagnostics/codes'
import { diagnosticMessage } from '@/diagnostics/messages'

export type { MarkupContext }

export type MarkupProblemKind = 'notACall'

export interface MarkupProblem {
  from: number
  to: number
  kind: MarkupProblemKind
}

const CALL = /^\[\s*[A-Za-z_]\w*\s*\(/

/** The actions of a passage (outside logic blocks) that are not written as calls, in order. Pass the
 *  passage's tokens when they are already at hand, so that it is not read a second time. */
export function unreadableMarkup(text: string, read: Tokenised = tokenise(text)): MarkupProblem[] {
  const { tokens, ranges } = read
  const out: MarkupProblem[] = []
  tokens.forEach((token, k) => {
    if (token.type !== 'action') return
    const [from, to] = ranges[k]
    if (!CALL.test(text.slice(from, to))) out.push({ from, to, kind: 'notACall' })
  })
  return out
}

// ---------------------------------------------------------------------------------------------
// Every problem the diagnostics find in a node, as marks for the text, with the message and its
// code; the facts about the project (node ids, styles, variables) come from the editor that hosts
// the text.

export function lintMarkup(text: string, context: MarkupContext = {}): LintDiagnostic[] {
  return checkMarkup(text, context).map(
    (f): LintDiagnostic => ({
      from: f.from,
      to: Math.max(f.to, f.from),
      severity: severityOf(f.code),
      source: f.code,
      message: `${f.code}: ${diagnosticMessage(f)}`,
    }),
  )
}
