// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { ChangeSet, type ChangeDesc } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { forEachDiagnostic } from '@codemirror/lint'
import { analyseMarkup, itemsInView } from './markupAnalysis'
import { highlightMarkup } from './markupHighlight'
import { lintMarkup, unreadableMarkup } from './markupLint'
import { createMarkupEditor, RECOLOUR_DELAY_MS } from './markupEditor'

const PASSAGES: [string, string][] = [
  ['plain text', 'Just words.'],
  ['tags, actions and variables', 'The <b>lamp</b> [Pause(1)] flickers, $gold left. [SFX(door, $v)]'],
  ['bracketed style tags the game reads as events', 'Say [b]bold[/b] and [AwaitClick] now'],
  ['a comment hiding markup, across lines', 'x /* <b>[b]\n{if(true) */ y [Music(theme)]'],
  ['nested blocks with else and prints', '{if($a > 1)\n{for ($i in 3)\nItem {$i} [X]\n}\nelse\n[Pause(2)]\n} else {\n<i>{print($a)}</i>\n}'],
  ['an unclosed block runs to the end', 'before {set($x, 1) [SFX(a)] <b>after'],
  ['escapes and a stray "}"', 'one\n`\ntwo } three'],
  ['a "<" without ">" and one with', 'a < b [B] 1 < 2 > 0'],
]

describe('one reading gives what the two readings gave', () => {
  test.each(PASSAGES)('%s', (_name, text) => {
    const once = analyseMarkup(text)
    expect(once.spans).toEqual(highlightMarkup(text))
    expect(once.unreadable).toEqual(unreadableMarkup(text))
  })
})

describe('the marks of the visible part, carried through edits', () => {
  const items = [
    { from: 2, to: 5, cls: 'a' },
    { from: 5, to: 8, cls: 'b' },
    { from: 20, to: 30, cls: 'c' },
    { from: 40, to: 45, cls: 'd' },
  ]
  const doc = 50
  const edit = (spec: { from: number; to?: number; insert?: string }): ChangeDesc => ChangeSet.of(spec, doc).desc
  const pick = (visible: { from: number; to: number }[], since: ChangeDesc | null) =>
    itemsInView(items, visible, since).map((i) => `${i.cls}:${i.from}-${i.to}`)

  test.each<[string, { from: number; to: number }[], ChangeDesc | null, string[]]>([
    ['only what touches the view', [{ from: 6, to: 25 }], null, ['b:5-8', 'c:20-30']],
    ['two views sharing an item take it once', [{ from: 0, to: 22 }, { from: 25, to: 42 }], null, ['a:2-5', 'b:5-8', 'c:20-30', 'd:40-45']],
    ['text typed before an item moves it', [{ from: 0, to: 50 }], edit({ from: 0, insert: 'xyz' }), ['a:5-8', 'b:8-11', 'c:23-33', 'd:43-48']],
    ['text typed at an item edge stays outside it', [{ from: 0, to: 50 }], edit({ from: 5, insert: '!' }), ['a:2-5', 'b:6-9', 'c:21-31', 'd:41-46']],
    ['text typed inside an item grows it', [{ from: 0, to: 50 }], edit({ from: 25, insert: '!!' }), ['a:2-5', 'b:5-8', 'c:20-32', 'd:42-47']],
    ['an item deleted whole is gone', [{ from: 0, to: 36 }], edit({ from: 18, to: 32 }), ['a:2-5', 'b:5-8', 'd:26-31']],
    ['the view is found in the text as it was', [{ from: 12, to: 31 }], edit({ from: 0, to: 10 }), ['c:10-20', 'd:30-35']],
  ])('%s', (_name, visible, since, expected) => {
    expect(pick(visible, since)).toEqual(expected)
  })
})

describe('the editor colours and marks what the text says once typing rests', () => {
  afterEach(() => {
    vi.useRealTimers()
    document.body.innerHTML = ''
  })

  /** The marks the editor shows, as [text, class] pairs. */
  function shown(view: EditorView): [string, string][] {
    const out: [number, number, string][] = []
    for (const source of view.state.facet(EditorView.decorations)) {
      const set = typeof source === 'function' ? source(view) : source
      set.between(0, view.state.doc.length, (from, to, deco) => {
        const cls = String(deco.spec.class ?? '')
        if (cls.startsWith('dz-')) out.push([from, to, cls])
      })
    }
    const text = view.state.doc.toString()
    return out.sort((a, b) => a[0] - b[0] || a[2].localeCompare(b[2])).map(([from, to, cls]) => [text.slice(from, to), cls])
  }

  function expected(text: string): [string, string][] {
    const { spans, unreadable } = analyseMarkup(text)
    const all: [number, number, string][] = [
      ...spans.map((s): [number, number, string] => [s.from, s.to, `dz-${s.cls}`]),
      ...unreadable.map((p): [number, number, string] => [p.from, p.to, 'dz-unreadable']),
    ]
    return all.sort((a, b) => a[0] - b[0] || a[2].localeCompare(b[2])).map(([from, to, cls]) => [text.slice(from, to), cls])
  }

  function lintShown(view: EditorView) {
    const out: string[] = []
    forEachDiagnostic(view.state, (d, from, to) => out.push(`${from}-${to} ${d.message}`))
    return out
  }

  test('marks follow the edits at once and are read again after the pause, diagnostics after that', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestIdleCallback', 'cancelIdleCallback'] })
    const parent = document.createElement('div')
    document.body.append(parent)
    const changes: number[] = []
    const start = 'Hello <b>there</b> [AwaitClick] /* note */'
    const ed = createMarkupEditor({
      parent,
      doc: start,
      onChange: () => changes.push(1),
      completionLists: () => ({ variables: [], styles: [] }),
      completionDetail: (k) => k,
      enterStrings: () => ({ ctrl: '\n', shift: '\n' }),
      showGutter: false,
      label: 'text',
      lintContext: () => ({ nodeIds: new Set(['start']) }),
    })
    const view = ed.view
    expect(shown(view)).toEqual(expected(start))
    await vi.runAllTimersAsync()
    expect(lintShown(view)).toEqual(lintMarkup(start, { nodeIds: new Set(['start']) }).map((d) => `${d.from}-${d.to} ${d.message}`))

    // The author opens a comment before everything: until the pause the old marks move along.
    view.dispatch({ changes: { from: 0, insert: '/* ' }, userEvent: 'input' })
    expect(changes).toHaveLength(1)
    expect(shown(view)).toEqual(expected(start))
    await vi.advanceTimersByTimeAsync(RECOLOUR_DELAY_MS)
    const commented = `/* ${start}`
    expect(shown(view)).toEqual(expected(commented))
    expect(shown(view)).toEqual([['/* Hello <b>there</b> [AwaitClick] /* note */', 'dz-comment']])

    // An unclosed block: coloured and marked as a problem once the text rests.
    view.dispatch({ changes: { from: view.state.doc.length, insert: ' {print($gold) [LinkOption(nowhere,Go)]' }, userEvent: 'input' })
    await vi.runAllTimersAsync()
    const now = view.state.doc.toString()
    expect(shown(view)).toEqual(expected(now))
    const lint = lintMarkup(now, { nodeIds: new Set(['start']) })
    expect(lint.length).toBeGreaterThan(0)
    expect(lintShown(view)).toEqual(lint.map((d) => `${d.from}-${d.to} ${d.message}`))

    // Text taken in from elsewhere is not reported as the author's edit, and is read like any other.
    ed.setText('[b]x[/b]')
    await vi.runAllTimersAsync()
    expect(changes).toHaveLength(2)
    expect(shown(view)).toEqual(expected('[b]x[/b]'))
    ed.destroy()
  })
})
