// Inserting markup snippets. A snippet may hold a placeholder between two "~"; depending on its
// capture mode the selection, the word before the caret or the start of the line is captured into
// the placeholder. Every toolbar button and menu goes through `insertSnippet`.

export type Capture = 'none' | 'word' | 'line'

export interface Snippet {
  text: string
  capture: Capture
  /** A part of the inserted text to leave selected (e.g. the "1" of a pause). */
  select?: string
}

export interface TextChange {
  from: number
  to: number
  insert: string
  /** The selection afterwards, in document offsets. */
  anchor: number
  head: number
}

const WORD_CHAR = /[A-Za-z0-9_]/

function lineStart(doc: string, pos: number): number {
  return doc.lastIndexOf('\n', pos - 1) + 1
}

/** The run of letters, digits and "_" that ends at `pos`, when the caret sits right after a word. */
function wordBefore(doc: string, pos: number): { from: number; text: string } | null {
  if (pos === lineStart(doc, pos) || /\s/.test(doc[pos - 1])) return null
  let from = pos
  while (from > 0 && WORD_CHAR.test(doc[from - 1])) from--
  return from < pos ? { from, text: doc.slice(from, pos) } : null
}

export function insertSnippet(doc: string, selection: { from: number; to: number }, snippet: Snippet): TextChange {
  let from = selection.from
  let to = selection.to
  let captured: string | null = null
  if (to > from) {
    const selected = doc.slice(from, to)
    captured = snippet.capture === 'line' ? selected : selected.trim().replace(/\s/g, '_')
  } else if (snippet.capture === 'word') {
    const word = wordBefore(doc, from)
    if (word) {
      captured = word.text
      from = word.from
    }
  } else if (snippet.capture === 'line') {
    const start = lineStart(doc, from)
    if (start < from) {
      captured = doc.slice(start, from)
      from = start
    }
  }
  if (captured === '') captured = null

  const first = snippet.text.indexOf('~')
  const last = snippet.text.lastIndexOf('~')
  const hasPlaceholder = first >= 0 && last > first
  let insert = snippet.text
  let placeholder: { at: number; length: number } | null = null
  if (hasPlaceholder) {
    if (captured !== null) insert = snippet.text.slice(0, first) + captured + snippet.text.slice(last + 1)
    else {
      const inner = snippet.text.slice(first + 1, last)
      insert = snippet.text.slice(0, first) + inner + snippet.text.slice(last + 1)
      placeholder = { at: first, length: inner.length }
    }
  }

  if (placeholder) return { from, to, insert, anchor: from + placeholder.at, head: from + placeholder.at + placeholder.length }
  if (snippet.select) {
    const at = insert.indexOf(snippet.select)
    if (at >= 0) return { from, to, insert, anchor: from + at, head: from + at + snippet.select.length }
  }
  return { from, to, insert, anchor: from + insert.length, head: from + insert.length }
}

/**
 * Wraps the selection, or else the word before the caret, in a style tag; with neither, inserts the
 * tag around "text". The wrapped text is left selected.
 */
export function wrapInStyle(doc: string, selection: { from: number; to: number }, key: string): TextChange {
  const open = `<${key}>`
  const close = `</${key}>`
  let from = selection.from
  let to = selection.to
  let inner: string
  if (to > from) inner = doc.slice(from, to)
  else {
    const word = wordBefore(doc, from)
    if (word) {
      inner = word.text
      from = word.from
    } else inner = 'text'
  }
  return { from, to, insert: open + inner + close, anchor: from + open.length, head: from + open.length + inner.length }
}

/** A scene name as the SwitchScene action wants it. */
export const sceneActionName = (name: string) => name.toLowerCase().replace(/ /g, '_')

export const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1)

export type ToolbarGroup = 'format' | 'actions' | 'audio' | 'logic' | 'other'

/** Buttons that insert a fixed snippet; menu buttons (styles, scenes, characters, variables) are built by the panel. */
export interface SnippetButton {
  id: string
  group: ToolbarGroup
  snippet: Snippet
}

export const SNIPPET_BUTTONS: SnippetButton[] = [
  { id: 'insertLink', group: 'format', snippet: { text: '<link ~passage_id~>Link Text</link>', capture: 'word' } },
  { id: 'insertAutoLink', group: 'actions', snippet: { text: '[AutoLink(~node_id~)]\n', capture: 'word' } },
  { id: 'insertLinkOption', group: 'actions', snippet: { text: '[LinkOption(~node_id~,Option Text)]\n', capture: 'word' } },
  { id: 'insertPause', group: 'actions', snippet: { text: '[Pause(1)]\n', capture: 'none', select: '1' } },
  { id: 'textSpeed', group: 'actions', snippet: { text: '[TextSpeed(1)]\n', capture: 'none', select: '1' } },
  { id: 'awaitClick', group: 'actions', snippet: { text: '[AwaitClick()]\n', capture: 'none' } },
  { id: 'awaitClickClear', group: 'actions', snippet: { text: '[AwaitClickClear()]\n', capture: 'none' } },
  { id: 'customEvent', group: 'actions', snippet: { text: '[~Event~()]\n', capture: 'word' } },
  { id: 'playVoice', group: 'audio', snippet: { text: '[Voice(~sound_key~)]\n', capture: 'word' } },
  { id: 'playMusic', group: 'audio', snippet: { text: '[Music(~sound_key~)]\n', capture: 'word' } },
  { id: 'playAmbient', group: 'audio', snippet: { text: '[Ambient(~sound_key~)]\n', capture: 'word' } },
  { id: 'playSfx', group: 'audio', snippet: { text: '[SFX(~sound_key~)]\n', capture: 'word' } },
  { id: 'stopAmbient', group: 'audio', snippet: { text: '[StopAmbient()]\n', capture: 'none' } },
  { id: 'stopMusic', group: 'audio', snippet: { text: '[StopMusic()]\n', capture: 'none' } },
  { id: 'loop', group: 'logic', snippet: { text: '{for ($i in 3)\n~looped item~\n}\n', capture: 'line' } },
  { id: 'printVariable', group: 'logic', snippet: { text: '{print($test)}', capture: 'none' } },
  { id: 'setVariable', group: 'logic', snippet: { text: '{set($test, value)}', capture: 'none' } },
  { id: 'condition', group: 'logic', snippet: { text: '{if(true)\n~content~\n}', capture: 'line' } },
  { id: 'log', group: 'logic', snippet: { text: '{log(~Logged Text~)}', capture: 'word' } },
  { id: 'comment', group: 'other', snippet: { text: '/*~Comment Text~*/', capture: 'line' } },
]
