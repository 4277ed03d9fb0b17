import { expect, test } from 'vitest'
import { unreadableMarkup } from './markupLint'

test.each([
  ['a bracketed style tag and its closing tag', 'Say [b]bold[/b] now', ['[b]', '[/b]']],
  ['an action without its parentheses', 'Wait [AwaitClick] here', ['[AwaitClick]']],
  ['an empty pair of brackets', 'x [] y', ['[]']],
  ['calls are fine, with or without arguments', '[AwaitClick()] [Music(theme, 2)] [ SFX (ping) ]', []],
  ['angle-bracket style tags are fine', '<b>bold</b> <link hall>Hall</link>', []],
  ['plain text and comments are fine', 'no markup here /* [b] in a comment */', []],
])('%s', (_name, text, marked) => {
  const found = unreadableMarkup(text)
  expect(found.map((p) => text.slice(p.from, p.to))).toEqual(marked)
  for (const p of found) expect(p.kind).toBe('notACall')
})
