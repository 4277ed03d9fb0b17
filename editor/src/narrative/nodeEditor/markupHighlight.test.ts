import { describe, expect, test } from 'vitest'
import { highlightMarkup, type MarkupClass } from './markupHighlight'

/** The spans as [text, class] pairs, easier to read than offsets. */
const pieces = (text: string) => highlightMarkup(text).map((s) => [text.slice(s.from, s.to), s.cls])

describe('markup colouring follows the game tokenizer', () => {
  test.each<[string, string, [string, MarkupClass][]]>([
    ['plain text has no colour', 'Just words here.', []],
    ['style tags: name in tag colour, arguments apart, closing tags too', '<link hall now>Go</link>', [['<link', 'tag'], [' hall now', 'tagArg'], ['>', 'tag'], ['</link', 'tag'], ['>', 'tag']]],
    ['an action: brackets, name and arguments', 'a [Pause(1)] b', [['[', 'actionBracket'], ['Pause', 'actionName'], ['(1)', 'actionArg'], [']', 'actionBracket']]],
    ['an action without arguments', '[AwaitClick]', [['[', 'actionBracket'], ['AwaitClick', 'actionName'], [']', 'actionBracket']]],
    ['variables inside action arguments', '[Event(x, $gold)]', [['[', 'actionBracket'], ['Event', 'actionName'], ['(x, ', 'actionArg'], ['$gold', 'variable'], [')', 'actionArg'], [']', 'actionBracket']]],
    ['a comment, across lines, hides the markup inside it', 'x /* <b>[Pause(1)]\nnote */ y', [['/* <b>[Pause(1)]\nnote */', 'comment']]],
    ['an inline print: braces as logic, the name as a variable', 'Hi {$name}!', [['{', 'logic'], ['$name', 'variable'], ['}', 'logic']]],
    ['a set block', '{set($score, $score + 5)}', [['{set(', 'logic'], ['$score', 'variable'], [', ', 'logic'], ['$score', 'variable'], [' + 5)}', 'logic']]],
    ['a variable in running text, and a stray "}"', 'cost $gold } left', [['$gold', 'variable'], ['}', 'logic']]],
    ['a backtick escape where it acts', 'one\n`\ntwo', [['`', 'escape']]],
    ['a backtick after a word is text', 'one`\ntwo', []],
    ['a "<" with a later ">" opens a tag as in the game', '1 < 2 and 3 > 2', [['<', 'tag'], [' 2 and 3 ', 'tagArg'], ['>', 'tag']]],
    ['a "<" with no ">" after it is text', 'a < b', []],
    ['a block the game drops keeps only its braces and variables coloured', '{$a + 1} next', [['{', 'logic'], ['$a', 'variable'], ['}', 'logic']]],
  ])('%s', (_name, text, expected) => {
    expect(pieces(text)).toEqual(expected)
  })

  test('an if block: its head, its body read as markup, the else line and a braced else', () => {
    const text = '{if ($hasKey == false)\nDoor is <b>locked</b>\nelse\nOpen [Pause(1)]\n} else {\n{$name}\n}'
    expect(pieces(text)).toEqual([
      ['{if (', 'logic'],
      ['$hasKey', 'variable'],
      [' == false)', 'logic'],
      ['<b', 'tag'],
      ['>', 'tag'],
      ['</b', 'tag'],
      ['>', 'tag'],
      ['else', 'logic'],
      ['[', 'actionBracket'],
      ['Pause', 'actionName'],
      ['(1)', 'actionArg'],
      [']', 'actionBracket'],
      ['}', 'logic'],
      ['else {', 'logic'],
      ['{', 'logic'],
      ['$name', 'variable'],
      ['}', 'logic'],
      ['}', 'logic'],
    ])
  })

  test('a for block whose braces never close runs to the end of the text', () => {
    expect(pieces('{for ($i in 3)\nItem {$i} <link a>x')).toEqual([
      ['{for (', 'logic'],
      ['$i', 'variable'],
      [' in 3)', 'logic'],
      ['{', 'logic'],
      ['$i', 'variable'],
      ['}', 'logic'],
      ['<link', 'tag'],
      [' a', 'tagArg'],
      ['>', 'tag'],
    ])
  })

  test('spans are sorted and never overlap', () => {
    const text = '{if (true)\n/* c */ <b>x</b> [A($v)] {$w}\n}\nend `\n'
    const spans = highlightMarkup(text)
    for (let k = 1; k < spans.length; k++) expect(spans[k].from).toBeGreaterThanOrEqual(spans[k - 1].to)
  })
})
