// The node text editor on CodeMirror: markup colouring from the game's tokenizer, completion,
// Ctrl/Shift+Enter strings, its own undo history, and a way to take in text changed elsewhere
// (a rename rewriting links, chapter undo) without reporting it back as the author's edit.

import { Annotation, Compartment, EditorSelection, EditorState, Prec, RangeSetBuilder, StateEffect, Transaction, type ChangeDesc, type Extension } from '@codemirror/state'
import {
  Decoration,
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view'
import { defaultKeymap, history, historyKeymap, indentWithTab, redo } from '@codemirror/commands'
import { autocompletion, completionKeymap, type CompletionContext, type CompletionResult } from '@codemirror/autocomplete'
import { setDiagnostics } from '@codemirror/lint'
import { analyseMarkup, itemsInView, type MarkupAnalysis } from './markupAnalysis'
import { lintMarkup, type MarkupContext } from './markupLint'
import { markupCompletions, type CompletionLists } from './markupCompletion'
import type { TextChange } from './snippets'
import './markupColours.css'

const External = Annotation.define<boolean>()

// The classes are styled in markupColours.css, shared with the syntax reference.
const MARKS = new Map<string, Decoration>()
const markFor = (cls: string) => {
  let mark = MARKS.get(cls)
  if (!mark) MARKS.set(cls, (mark = Decoration.mark({ class: `dz-${cls}` })))
  return mark
}

/** How long the text must rest before the passage is read again for its colours and problems. */
export const RECOLOUR_DELAY_MS = 300
/** How long the text must rest before its diagnostics are looked for (a longer pass, which a short
 *  pause in typing should not run into). */
export const LINT_DELAY_MS = 750
const reread = StateEffect.define<null>()
const unreadableMark = Decoration.mark({ class: 'dz-unreadable' })

/** Runs `work` when the page has a moment, soon in any case. */
function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(work, { timeout: 500 })
    return () => cancelIdleCallback(id)
  }
  const id = setTimeout(work, 0)
  return () => clearTimeout(id)
}

// The passage is read with the game's tokenizer as a whole (a comment or a block may begin far above
// the visible part, and a "<" is a tag only if a ">" follows somewhere), which takes tens of
// milliseconds on a long node. So no key reads it: the reading is kept as sorted lists, the edits
// made since are carried along, and the marks are made only for the part on screen. Once typing
// rests, one reading gives the colours and the unreadable actions; the diagnostics follow after a
// longer rest, when the page is idle. Markup the game will not read as written gets a wavy underline over its colouring.
function markupReading(lintContext: () => MarkupContext) {
  return ViewPlugin.fromClass(
    class {
      colours: DecorationSet = Decoration.none
      unreadable: DecorationSet = Decoration.none
      private reading: MarkupAnalysis
      /** The edits made since the reading. */
      private since: ChangeDesc | null = null
      private timer: ReturnType<typeof setTimeout> | null = null
      private cancelLint: (() => void) | null = null

      constructor(readonly view: EditorView) {
        this.reading = analyseMarkup(view.state.doc.toString())
        this.mark()
        this.lintLater(0)
      }

      update(u: ViewUpdate) {
        if (u.docChanged) {
          this.since = this.since ? this.since.composeDesc(u.changes.desc) : u.changes.desc
          this.cancelLint?.()
          this.cancelLint = null
          if (this.timer) clearTimeout(this.timer)
          this.timer = setTimeout(() => this.reread(), RECOLOUR_DELAY_MS)
        }
        if (u.docChanged || u.viewportChanged) this.mark()
      }

      /** The marks of the visible part, from the reading carried through the edits since. */
      mark() {
        const visible = this.view.visibleRanges
        const colours = new RangeSetBuilder<Decoration>()
        for (const s of itemsInView(this.reading.spans, visible, this.since)) colours.add(s.from, s.to, markFor(s.cls))
        this.colours = colours.finish()
        const unreadable = new RangeSetBuilder<Decoration>()
        for (const p of itemsInView(this.reading.unreadable, visible, this.since)) unreadable.add(p.from, p.to, unreadableMark)
        this.unreadable = unreadable.finish()
      }

      reread() {
        this.timer = null
        this.reading = analyseMarkup(this.view.state.doc.toString())
        this.since = null
        this.mark()
        this.view.dispatch({ effects: reread.of(null) })
        this.lintLater(LINT_DELAY_MS - RECOLOUR_DELAY_MS)
      }

      lintLater(delay: number) {
        const doc = this.view.state.doc
        let cancelIdle: (() => void) | null = null
        const timer = setTimeout(() => {
          cancelIdle = whenIdle(() => {
            this.cancelLint = null
            // an edit since then brings its own reading
            if (this.view.state.doc !== doc) return
            this.view.dispatch(setDiagnostics(this.view.state, lintMarkup(doc.toString(), lintContext())))
          })
        }, delay)
        this.cancelLint = () => {
          clearTimeout(timer)
          cancelIdle?.()
        }
      }

      destroy() {
        if (this.timer) clearTimeout(this.timer)
        this.cancelLint?.()
      }
    },
    {
      provide: (plugin) => [
        EditorView.decorations.of((view) => view.plugin(plugin)?.colours ?? Decoration.none),
        EditorView.decorations.of((view) => view.plugin(plugin)?.unreadable ?? Decoration.none),
      ],
    },
  )
}

const editorTheme = EditorView.theme({
  '&': { height: '100%', backgroundColor: 'transparent', color: 'var(--ne-text)' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: 'var(--ne-font)', fontSize: 'var(--ne-size)', lineHeight: 'var(--ne-line-height)', overflow: 'auto' },
  '.cm-content': { padding: '12px 0 40px', caretColor: 'var(--ne-caret)' },
  '.cm-line': { padding: '0 var(--ne-side)' },
  '.cm-activeLine': { backgroundColor: 'var(--ne-active-line)' },
  '.cm-gutters': { backgroundColor: 'var(--ne-gutter-bg)', color: 'var(--text-faint)', border: 'none', borderRight: '1px solid var(--border)' },
  '.cm-activeLineGutter': { backgroundColor: 'var(--ne-active-line)' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground': { backgroundColor: 'var(--ne-selection)' },
  '.cm-cursor': { borderLeftColor: 'var(--ne-caret)', borderLeftWidth: '2px' },
  '.cm-tooltip': {
    backgroundColor: 'var(--bg-overlay)',
    color: 'var(--text)',
    border: '1px solid var(--border-strong)',
    borderRadius: '8px',
    boxShadow: 'var(--shadow-md)',
    overflow: 'hidden',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul': { fontFamily: 'var(--font-mono)', fontSize: '12.5px', maxHeight: '16em', padding: '4px', minWidth: '0' },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li': { padding: '3px 10px', borderRadius: '5px', lineHeight: '1.5' },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li[aria-selected]': { backgroundColor: 'var(--accent)', color: 'var(--on-accent)' },
  '.cm-completionDetail': { fontFamily: 'var(--font-ui)', fontStyle: 'normal', opacity: '0.7', marginLeft: '14px' },
  '.cm-completionMatchedText': { textDecoration: 'none', fontWeight: '700' },
})

export interface MarkupEditorOptions {
  parent: HTMLElement
  doc: string
  /** Called after every change the author makes; `text()` reads the text when it is wanted (joining a
   *  long text at every key would cost more than the key itself). */
  onChange: () => void
  completionLists: () => CompletionLists
  /** The shown description of a completion entry, by its detail key. */
  completionDetail: (key: string) => string
  /** The texts Ctrl+Enter and Shift+Enter insert, already decoded. */
  enterStrings: () => { ctrl: string; shift: string }
  showGutter: boolean
  label: string
  /** What the project has, for marking problems in the text (node ids, styles, variables). */
  lintContext?: () => MarkupContext
}

export interface MarkupEditor {
  view: EditorView
  /** Takes in text changed elsewhere; it is not reported as an edit and does not enter the undo history. */
  setText(text: string): void
  /** Applies a change as the author's own edit. */
  apply(change: TextChange): void
  selection(): { from: number; to: number }
  text(): string
  destroy(): void
}

export function createMarkupEditor(options: MarkupEditorOptions): MarkupEditor {
  const gutter = new Compartment()

  function insertAtSelection(text: string) {
    return (view: EditorView) => {
      view.dispatch(view.state.replaceSelection(text), { scrollIntoView: true, userEvent: 'input' })
      return true
    }
  }

  async function complete(context: CompletionContext): Promise<CompletionResult | null> {
    const line = context.state.doc.lineAt(context.pos)
    const before = line.text.slice(0, context.pos - line.from)
    const answer = markupCompletions(before, options.completionLists(), context.explicit)
    if (!answer) return null
    return {
      from: line.from + answer.from,
      to: context.pos,
      filter: false,
      options: answer.options.map((o) => ({ label: o.label, detail: o.detail ? options.completionDetail(o.detail) : undefined, type: 'text' })),
    }
  }

  const extensions: Extension[] = [
    gutter.of(options.showGutter ? [lineNumbers(), highlightActiveLineGutter()] : []),
    history(),
    drawSelection(),
    highlightActiveLine(),
    EditorView.lineWrapping,
    EditorView.contentAttributes.of({ spellcheck: 'true', 'aria-label': options.label }),
    Prec.highest(
      keymap.of([
        { key: 'Shift-Enter', run: (view) => insertAtSelection(options.enterStrings().shift)(view) },
        { key: 'Ctrl-Enter', run: (view) => insertAtSelection(options.enterStrings().ctrl)(view) },
        { key: 'Mod-Enter', run: (view) => insertAtSelection(options.enterStrings().ctrl)(view) },
      ]),
    ),
    autocompletion({ override: [complete], icons: false, activateOnTyping: true }),
    // Shift+Ctrl/Cmd+Z redoes everywhere, as it does in the rest of the editor.
    keymap.of([...completionKeymap, { key: 'Mod-Shift-z', run: redo, preventDefault: true }, ...historyKeymap, indentWithTab, ...defaultKeymap]),
    markupReading(options.lintContext ?? (() => ({}))),
    editorTheme,
    EditorView.updateListener.of((u) => {
      if (u.docChanged && !u.transactions.some((tr) => tr.annotation(External))) options.onChange()
    }),
  ]

  const view = new EditorView({ parent: options.parent, state: EditorState.create({ doc: options.doc, extensions }) })

  return {
    view,
    setText(text) {
      const current = view.state.doc.toString()
      if (current === text) return
      // Only the differing middle is replaced, so the caret stays where it was when it can.
      let start = 0
      while (start < current.length && start < text.length && current[start] === text[start]) start++
      let endOld = current.length
      let endNew = text.length
      while (endOld > start && endNew > start && current[endOld - 1] === text[endNew - 1]) {
        endOld--
        endNew--
      }
      view.dispatch({
        changes: { from: start, to: endOld, insert: text.slice(start, endNew) },
        annotations: [External.of(true), Transaction.addToHistory.of(false)],
      })
    },
    apply(change) {
      view.dispatch({
        changes: { from: change.from, to: change.to, insert: change.insert },
        selection: EditorSelection.single(change.anchor, change.head),
        scrollIntoView: true,
        userEvent: 'input',
      })
      view.focus()
    },
    selection() {
      const main = view.state.selection.main
      return { from: main.from, to: main.to }
    },
    text: () => view.state.doc.toString(),
    destroy: () => view.destroy(),
  }
}
