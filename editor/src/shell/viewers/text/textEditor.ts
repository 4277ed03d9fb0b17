// The code-editor view inside the text viewer: plain text, line numbers, the active line marked, undo
// history, Tab indenting, and switches for read-only, word wrap, line numbers and the font that take
// effect without rebuilding the view (the undo history survives them).

import { Compartment, EditorState, type Extension } from '@codemirror/state'
import {
  EditorView,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from '@codemirror/view'
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands'
import { cssFontFamily } from '../shared/fileNames'

export const MONOSPACE_STACK = '"SF Mono", Monaco, "Cascadia Code", "Roboto Mono", Consolas, "Courier New", monospace'

export interface TextEditorSettings {
  readOnly: boolean
  wrap: boolean
  lineNumbers: boolean
  /** A project font put before the monospaced stack; null for the stack alone. */
  font: string | null
}

export interface CursorInfo {
  line: number
  column: number
  /** Characters in the main selection; 0 without one. */
  selected: number
}

export interface TextEditorEvents {
  change(text: string): void
  cursor(info: CursorInfo): void
}

export interface TextEditor {
  text(): string
  lines(): number
  set(settings: Partial<TextEditorSettings>): void
  focus(): void
  hasFocus(): boolean
  destroy(): void
}

export function editorFontFamily(font: string | null): string {
  return font ? cssFontFamily(font, MONOSPACE_STACK) : MONOSPACE_STACK
}

const look = EditorView.theme({
  '&': { height: '100%', fontSize: '13px', color: 'var(--text)', backgroundColor: 'transparent' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { lineHeight: '1.7', overflow: 'auto' },
  '.cm-content': { caretColor: 'var(--text)', padding: '6px 0' },
  '.cm-line': { padding: '0 12px 0 8px' },
  '.cm-gutters': {
    backgroundColor: 'color-mix(in srgb, var(--bg-raised), var(--bg-base) 35%)',
    color: 'var(--text-faint)',
    borderRight: '1px solid var(--border)',
  },
  '.cm-lineNumbers .cm-gutterElement': { padding: '0 10px 0 12px', minWidth: '36px' },
  '.cm-activeLine': { backgroundColor: 'color-mix(in srgb, var(--accent) 8%, transparent)' },
  '.cm-activeLineGutter': { backgroundColor: 'color-mix(in srgb, var(--accent) 14%, transparent)', color: 'var(--text)' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--text)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, ::selection': {
    backgroundColor: 'color-mix(in srgb, var(--accent) 32%, transparent)',
  },
})

function cursorOf(state: EditorState): CursorInfo {
  const main = state.selection.main
  const line = state.doc.lineAt(main.head)
  return { line: line.number, column: main.head - line.from + 1, selected: main.to - main.from }
}

export function createTextEditor(parent: HTMLElement, doc: string, initial: TextEditorSettings, label: string, events: TextEditorEvents): TextEditor {
  const readOnly = new Compartment()
  const wrap = new Compartment()
  const numbers = new Compartment()
  const font = new Compartment()
  let current = { ...initial }

  const readOnlyExt = (on: boolean): Extension => EditorState.readOnly.of(on)
  const wrapExt = (on: boolean): Extension => (on ? EditorView.lineWrapping : [])
  const numbersExt = (on: boolean): Extension => (on ? [lineNumbers(), highlightActiveLineGutter()] : [])
  const fontExt = (name: string | null): Extension => EditorView.theme({ '.cm-scroller': { fontFamily: editorFontFamily(name) } })

  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc,
      extensions: [
        numbers.of(numbersExt(current.lineNumbers)),
        highlightSpecialChars(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        EditorState.tabSize.of(4),
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        readOnly.of(readOnlyExt(current.readOnly)),
        wrap.of(wrapExt(current.wrap)),
        font.of(fontExt(current.font)),
        look,
        EditorView.contentAttributes.of({ spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off', 'aria-label': label }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) events.change(update.state.doc.toString())
          if (update.docChanged || update.selectionSet) events.cursor(cursorOf(update.state))
        }),
      ],
    }),
  })
  events.cursor(cursorOf(view.state))

  return {
    text: () => view.state.doc.toString(),
    lines: () => view.state.doc.lines,
    set(settings) {
      const next = { ...current, ...settings }
      const effects = []
      if (next.readOnly !== current.readOnly) effects.push(readOnly.reconfigure(readOnlyExt(next.readOnly)))
      if (next.wrap !== current.wrap) effects.push(wrap.reconfigure(wrapExt(next.wrap)))
      if (next.lineNumbers !== current.lineNumbers) effects.push(numbers.reconfigure(numbersExt(next.lineNumbers)))
      if (next.font !== current.font) effects.push(font.reconfigure(fontExt(next.font)))
      current = next
      if (effects.length) view.dispatch({ effects })
    },
    focus: () => view.focus(),
    hasFocus: () => view.hasFocus,
    destroy: () => view.destroy(),
  }
}
