// The code editor of scene scripts on CodeMirror: JavaScript with the game's API completion, syntax
// diagnostics half a second after typing stops, search, and a way for the inspector to append a
// handler without losing the author's cursor or undo history.

import { EditorState, type Extension } from '@codemirror/state'
import { drawSelection, EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from '@codemirror/view'
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands'
import { javascript } from '@codemirror/lang-javascript'
import { bracketMatching, HighlightStyle, indentOnInput, indentUnit, syntaxHighlighting } from '@codemirror/language'
import { autocompletion, completionKeymap, snippet, type Completion, type CompletionContext, type CompletionResult } from '@codemirror/autocomplete'
import { linter, lintGutter, type Diagnostic } from '@codemirror/lint'
import { highlightSelectionMatches, search, searchKeymap } from '@codemirror/search'
import { tags } from '@lezer/highlight'
import { checkSceneScript } from '@/build/preview/sceneScriptCheck'
import { completeScript, type CompletionSources, type ScriptOption } from './scriptCompletion'
import { referenceAnchor } from './referenceAnchors'

export interface ScriptEditorOptions {
  text: string
  onChange(text: string): void
  sources(): CompletionSources
  /** The diagnostic text for an engine message at a 1-based line and column. */
  describeError(message: string, line: number, column: number): string
  /** Text of the link to the reference page under a completion's detail. */
  referenceText: string
}

const SYNTAX_CHECK_DELAY_MS = 500

// The panel is dark in both editor themes, so its colours are its own.
const colours = HighlightStyle.define([
  { tag: tags.keyword, color: '#cba6f7' },
  { tag: [tags.string, tags.special(tags.string)], color: '#a6e3a1' },
  { tag: [tags.number, tags.bool, tags.null], color: '#fab387' },
  { tag: tags.comment, color: '#7f849c', fontStyle: 'italic' },
  { tag: [tags.function(tags.variableName), tags.function(tags.propertyName)], color: '#89b4fa' },
  { tag: tags.propertyName, color: '#89dceb' },
  { tag: [tags.operator, tags.punctuation], color: '#bac2de' },
  { tag: tags.variableName, color: '#cdd6f4' },
  { tag: tags.definition(tags.propertyName), color: '#f9e2af' },
])

const look = EditorView.theme(
  {
    '&': { backgroundColor: '#12121c', color: '#cdd6f4', fontSize: '13px', height: '100%' },
    '.cm-scroller': { fontFamily: '"Cascadia Code", "Fira Code", monospace', lineHeight: '1.55' },
    '.cm-content': { padding: '16px 0', caretColor: '#f5e0dc' },
    '.cm-line': { padding: '0 16px' },
    '.cm-gutters': { backgroundColor: '#12121c', color: '#585b70', border: 'none' },
    '.cm-activeLine': { backgroundColor: 'rgba(255,255,255,0.04)' },
    '.cm-activeLineGutter': { backgroundColor: 'rgba(255,255,255,0.04)', color: '#a6adc8' },
    '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection': { backgroundColor: 'rgba(194,40,73,0.25) !important' },
    '&.cm-focused .cm-cursor': { borderLeftColor: '#f5e0dc' },
    '.cm-matchingBracket': { backgroundColor: 'rgba(137,180,250,0.25)', outline: 'none' },
    '.cm-tooltip': { backgroundColor: '#1e1e2e', color: '#cdd6f4', border: '1px solid #313244' },
    '.cm-tooltip-autocomplete > ul > li[aria-selected]': { backgroundColor: 'rgba(194,40,73,0.45)', color: '#fff' },
    '.cm-completionDetail': { color: '#a6adc8', fontStyle: 'normal', marginLeft: '1em' },
    '.cm-completionInfo': { maxWidth: '360px' },
    '.zv-script-info a': { color: '#89b4fa' },
    '.zv-script-info p': { margin: '0 0 6px' },
    '.cm-panels': { backgroundColor: '#1e1e2e', color: '#cdd6f4' },
    '.cm-diagnostic-error': { borderLeftColor: '#f38ba8' },
    '.cm-lintRange-error': { backgroundColor: 'rgba(243,139,168,0.22)' },
    '.cm-gutter-lint': { width: '14px' },
  },
  { dark: true },
)

function toCompletion(option: ScriptOption, referenceText: string): Completion {
  const anchor = referenceAnchor(option.label)
  return {
    label: option.label,
    type: option.kind,
    detail: option.detail.length > 60 ? `${option.detail.slice(0, 57)}…` : option.detail,
    apply: option.apply === undefined ? undefined : option.snippet ? snippet(option.apply) : option.apply,
    info: () => {
      const box = document.createElement('div')
      box.className = 'zv-script-info'
      const p = document.createElement('p')
      p.textContent = option.detail
      box.appendChild(p)
      if (anchor) {
        const link = document.createElement('a')
        link.href = `/scene-reference.html#${anchor}`
        link.target = '_blank'
        link.rel = 'noopener'
        link.textContent = referenceText
        box.appendChild(link)
      }
      return box
    },
  }
}

/** The diagnostic for a script, or none: placed where the grammar first fails. */
export async function scriptDiagnostics(text: string, describe: ScriptEditorOptions['describeError']): Promise<Diagnostic[]> {
  const error = await checkSceneScript(text)
  if (!error) return []
  const from = error.from ?? 0
  const to = error.to ?? Math.max(0, text.indexOf('\n') < 0 ? text.length : text.indexOf('\n'))
  const message = error.line === undefined ? error.message : describe(error.message, error.line, error.column ?? 1)
  return [{ from, to, severity: 'error', message }]
}

export function createScriptEditor(parent: HTMLElement, options: ScriptEditorOptions) {
  const complete = (context: CompletionContext): CompletionResult | null => {
    const line = context.state.doc.lineAt(context.pos)
    const before = line.text.slice(0, context.pos - line.from)
    const result = completeScript(before, context.explicit, options.sources())
    if (!result || result.options.length === 0) return null
    return {
      from: line.from + result.from,
      options: result.options.map((o) => toCompletion(o, options.referenceText)),
      filter: false,
    }
  }

  const extensions: Extension[] = [
    lineNumbers(),
    highlightActiveLineGutter(),
    highlightActiveLine(),
    drawSelection(),
    history(),
    bracketMatching(),
    indentOnInput(),
    indentUnit.of('  '),
    EditorState.tabSize.of(2),
    EditorView.lineWrapping,
    javascript(),
    syntaxHighlighting(colours),
    search({ top: true }),
    highlightSelectionMatches(),
    autocompletion({ override: [complete], activateOnTyping: true, icons: true }),
    linter((view) => scriptDiagnostics(view.state.doc.toString(), options.describeError), { delay: SYNTAX_CHECK_DELAY_MS }),
    lintGutter(),
    keymap.of([...completionKeymap, ...searchKeymap, ...historyKeymap, indentWithTab, ...defaultKeymap]),
    look,
    EditorView.updateListener.of((update) => {
      if (update.docChanged) options.onChange(update.state.doc.toString())
    }),
  ]

  const view = new EditorView({ parent, state: EditorState.create({ doc: options.text, extensions }) })

  return {
    view,
    /** Appends text at the end, after a blank line unless the script is empty, and shows it. */
    appendAtEnd(text: string): boolean {
      const doc = view.state.doc
      const insert = doc.length > 0 ? `\n\n${text}` : text
      view.dispatch({
        changes: { from: doc.length, insert },
        selection: { anchor: doc.length + insert.length - 3 },
        scrollIntoView: true,
      })
      return true
    },
    /** Takes text changed elsewhere (undo of the scene, a reload) without a change of its own. */
    replaceText(text: string): void {
      if (text === view.state.doc.toString()) return
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } })
    },
    destroy(): void {
      view.destroy()
    },
  }
}

export type ScriptEditorHandle = ReturnType<typeof createScriptEditor>
