import { describe, expect, test } from 'vitest'
import { grammarMemberNames, memberNames, scanMemberNames } from './sceneScripts'

// The quick skim must find exactly what the grammar finds, or give up; never a different list.
const SCRIPTS: [string, string, string[]][] = [
  ['methods and values', "onStart() {\n  log('x')\n},\nspeed: 3,\nonPlay() { return 1 },", ['onStart', 'speed', 'onPlay']],
  ['async, getters, generators and quoted names', "async load() { await x },\nget level() { return 1 },\n*steps() { yield 1 },\n'odd name'() {},\n\"dq\": 2,", ['load', 'level', 'steps', 'odd name', 'dq']],
  ['modifier words used as names', 'async() {},\nget: 1,\nset(v) { this.v = v },', ['async', 'get', 'set']],
  ['commas and braces inside strings, templates and comments', "a() { const s = ',}{'; const t = `x${ {b: 1}.b },${'}'}` },\n// , fake() {}\n/* , fake2() {} */\nb: [1, 2, { c: 3 }],", ['a', 'b']],
  ['regular expressions with brackets and quotes', "check(s) { return /[,}']+/.test(s) && s.split(/,/).length / 2 > 1 },\nnext: 1,", ['check', 'next']],
  ['division after a call and a number', 'half(n) { return f(n) / 2 / n },\nq: 4 / 2,', ['half', 'q']],
  ['regex after return and in an argument list', "r() { return /}/g },\ns(x) { return x.replace(/\\//g, '{') },", ['r', 's']],
  ['computed names, spreads and numbers give nothing', "[key]() {},\n...base,\n1: 'one',\nlast() {},", ['last']],
  ['shorthand properties', 'value,\nother,', ['value', 'other']],
]

describe('member names of a scene script', () => {
  test.each(SCRIPTS)('%s', (_name, script, expected) => {
    expect(grammarMemberNames(script)).toEqual(expected)
    const skimmed = scanMemberNames(script)
    if (skimmed !== null) expect(skimmed).toEqual(expected)
    expect(memberNames(script)).toEqual(expected)
  })

  test('the skim reads the usual scripts itself rather than falling back', () => {
    for (const [, script] of SCRIPTS.slice(0, 7)) expect(scanMemberNames(script)).not.toBeNull()
  })
})
