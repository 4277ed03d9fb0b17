import { describe, expect, test } from 'vitest'
import { insertSnippet, SNIPPET_BUTTONS, wrapInStyle, type TextChange } from './snippets'

const snippet = (id: string) => SNIPPET_BUTTONS.find((b) => b.id === id)!.snippet

/**
 * Runs an insertion on a document written with "|" for the caret, or "[" and "]" around a selection,
 * and returns the result written the same way.
 */
function run(marked: string, insert: (doc: string, sel: { from: number; to: number }) => TextChange): string {
  const caret = marked.indexOf('|')
  let doc: string
  let sel: { from: number; to: number }
  if (caret >= 0) {
    doc = marked.replace('|', '')
    sel = { from: caret, to: caret }
  } else {
    const from = marked.indexOf('[')
    const to = marked.indexOf(']') - 1
    doc = marked.replace('[', '').replace(']', '')
    sel = { from, to }
  }
  const c = insert(doc, sel)
  const out = doc.slice(0, c.from) + c.insert + doc.slice(c.to)
  const [a, b] = [Math.min(c.anchor, c.head), Math.max(c.anchor, c.head)]
  return a === b ? out.slice(0, a) + '|' + out.slice(a) : out.slice(0, a) + '[' + out.slice(a, b) + ']' + out.slice(b)
}

describe('inserting snippets', () => {
  test.each([
    ['insertLink', 'go to hall|', 'go to <link hall>Link Text</link>|'],
    ['insertLink', '|', '<link [passage_id]>Link Text</link>'],
    ['insertLink', 'go to [the hall]', 'go to <link the_hall>Link Text</link>|'],
    ['insertLink', 'go to [ the  hall ] now', 'go to <link the__hall>Link Text</link>| now'],
    ['insertLink', 'Go! |', 'Go! <link [passage_id]>Link Text</link>'],
    ['insertLink', 'line one\n|', 'line one\n<link [passage_id]>Link Text</link>'],
    ['insertLinkOption', 'cave|', '[LinkOption(cave,Option Text)]\n|'],
    ['insertPause', 'wait|', 'wait[Pause([1])]\n'],
    ['stopMusic', 'quiet|', 'quiet[StopMusic()]\n|'],
    ['customEvent', 'x |', 'x [[Event]()]\n'],
    ['comment', 'draft text|', '/*draft text*/|'],
    ['comment', 'one\n|\ntwo', 'one\n/*[Comment Text]*/\ntwo'],
    ['comment', 'keep [this line]', 'keep /*this line*/|'],
    ['loop', 'Item {print($i)}|', '{for ($i in 3)\nItem {print($i)}\n}\n|'],
    ['condition', '|', '{if(true)\n[content]\n}'],
    ['log', 'msg|', '{log(msg)}|'],
  ])('%s on %j gives %j', (id, before, after) => {
    expect(run(before, (doc, sel) => insertSnippet(doc, sel, snippet(id)))).toBe(after)
  })
})

describe('wrapping in a style', () => {
  test.each([
    ['a [big word] here', 'a <shout>[big word]</shout> here'],
    ['a loud|', 'a <shout>[loud]</shout>'],
    ['a |', 'a <shout>[text]</shout>'],
    ['|', '<shout>[text]</shout>'],
  ])('%j becomes %j', (before, after) => {
    expect(run(before, (doc, sel) => wrapInStyle(doc, sel, 'shout'))).toBe(after)
  })
})
