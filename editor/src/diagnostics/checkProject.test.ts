import { describe, expect, test } from 'vitest'
import { checkProject } from './checkProject'
import { checkMarkup } from './checkMarkup'
import { diagnosticLine, diagnosticPlace } from './messages'
import { englishLine } from './englishText'
import { ALL_CASES, caseFiles } from './fixtures/cases'
import { snapshotOf } from './testing'

describe('the diagnostics, one fixture per rule', () => {
  test.each(ALL_CASES.map((c) => [c.name, c]))('%s', (_name, c) => {
    const found = checkProject(snapshotOf(caseFiles(c)))
    expect(found.map((d) => `${diagnosticPlace(d)} ${d.code}`)).toEqual(c.expect)
  })
})

describe('what a diagnostic says', () => {
  test('one line: place, severity, code and the English message with its values', () => {
    const [d] = checkProject(snapshotOf(caseFiles(ALL_CASES.find((c) => c.name === 'unclosed block')!)))
    const line = 'assets/chapters/story.zvcp#start:1:6: error ZV1001 Block never closed with "}": the game drops the rest of the node ("{oops <b>rest").'
    expect(diagnosticLine(d)).toBe(line)
    // the command line's reading of the English file gives the same text as the editor's catalogue
    expect(englishLine(d)).toBe(line)
  })

  test('the values of a message are those of the construct', () => {
    const [tag] = checkMarkup('a <shout>loud')
    expect(tag.args).toEqual({ name: 'shout' })
    const [action] = checkMarkup('[Music(a, b, c)]')
    expect(action.args).toEqual({ name: 'Music', expected: '1–2', given: 3 })
  })

  test('a node is checked alone, with only the facts it is given', () => {
    // without the project's facts, names are not judged; the markup itself still is
    expect(checkMarkup('[SetCharacter(bob)] <shout>x {set($new, 1)}').map((f) => f.code)).toEqual(['ZV1002'])
    expect(checkMarkup('[SetCharacter(bob)]', { characters: new Map() }).map((f) => f.code)).toEqual(['ZV3001'])
  })

  test('offsets cover the construct, without the newline it swallows', () => {
    expect(checkMarkup('[Pause(x)]\nnext')).toEqual([{ code: 'ZV1015', from: 0, to: 10, args: { name: 'Pause', position: 1, value: 'x' } }])
  })
})
