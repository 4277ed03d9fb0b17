// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest'
import { scriptDiagnostics } from './scriptEditorView'
import { REFERENCE_SECTIONS, referenceAnchor } from './referenceAnchors'
import page from '../../../../static/scene-reference.html?raw'

const describeError = (message: string, line: number, column: number) => `${message} @${line}:${column}`

describe('syntax diagnostics', () => {
  test.each<[string, string, { text: string; marked: string }]>([
    ['an unbalanced brace', 'onStart(){\n  if (a) {\n},', { text: "Unexpected token ',' @3:2", marked: ',' }],
    ['a missing parenthesis', 'onStart(){\n  log("x"\n},', { text: 'missing ) after argument list @3:1', marked: '}' }],
    ['a stray word between members', 'a() {},\nfoo bar\n', { text: "Unexpected identifier 'bar' @2:5", marked: 'b' }],
  ])('%s is one error on the place the grammar stopped', async (_name, script, expected) => {
    const found = await scriptDiagnostics(script, describeError)
    expect(found).toHaveLength(1)
    expect(found[0].severity).toBe('error')
    expect(found[0].message).toBe(expected.text)
    expect(script.slice(found[0].from, found[0].from + 1)).toBe(expected.marked)
  })

  test.each(['onStart(){ }', 'onStart(){ },', ''])('%j has no diagnostic', async (script) => {
    expect(await scriptDiagnostics(script, describeError)).toEqual([])
  })
})

describe('links to the scene reference page', () => {
  test('every section a completion links to exists on the page', () => {
    for (const id of REFERENCE_SECTIONS) expect(page).toContain(`id="${id}"`)
  })

  test.each([
    ['this.dom.btn.hide();', 'node-helpers'],
    ['this.dom.btn', 'dom'],
    ['AudioManager.PlaySFX', 'audio-manager'],
    ['onStart', 'lifecycle'],
    ['Math.abs()', null],
  ])('%s → %s', (label, id) => {
    expect(referenceAnchor(label)).toBe(id)
  })
})
