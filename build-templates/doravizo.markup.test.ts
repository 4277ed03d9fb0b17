import { describe, expect, test } from 'vitest'
import { fakeGame } from './test-support/fakeGame'
import type { Token } from '../editor/src/narrative/doravizo'

const w = (value: string): Token => ({ type: 'word', value })
const s = (value: string): Token => ({ type: 'space', value })
const a = (value: string): Token => ({ type: 'action', value })
const c = (value: string): Token => ({ type: 'comment', value })
const tag = (name: string, payload: string[] = [], isClosing = false): Token => ({
  type: 'tag',
  value: { tag: name, isClosing, payload },
})

describe('tokenizer', () => {
  const { doravizo } = fakeGame()

  test.each<[string, string, Token[]]>([
    ['plain words and spaces', 'Hello  there\n', [w('Hello'), s('  '), w('there'), s('\n')]],
    ['style tags with payload, split at single spaces', '<b>x</b><link a  b>', [tag('b'), w('x'), tag('b', [], true), tag('link', ['a', '', 'b'])]],
    ['"<" without a later ">" is a word of its own', 'a<b c', [w('a'), w('<'), w('b'), s(' '), w('c')]],
    ['"[" without a later "]" is a word of its own', 'x [y', [w('x'), s(' '), w('['), w('y')]],
    ['a "<" used as less-than opens a tag up to the next ">"', '1 < 2 and 3 > 2', [w('1'), s(' '), tag('', ['2', 'and', '3', '']), s(' '), w('2')]],
    ['an action swallows the newline after it', '[AwaitClick()]\nNext', [a('[AwaitClick()]'), w('Next')]],
    ['backtick newline after an action removes one more line break', '[AwaitClick()]`\nNext', [a('[AwaitClick()]'), w('Next')]],
    ['backtick on its own line joins the lines', 'one\n`\ntwo', [w('one'), s('\n'), w('two')]],
    ['backtick after a word stays visible and keeps the newline', 'one`\ntwo', [w('one`'), s('\n'), w('two')]],
    ['backtick not followed by a newline is text', '`quoted` x', [w('`quoted`'), s(' '), w('x')]],
    ['comment with its newline', '/* note */\nText', [c('/* note */\n'), w('Text')]],
    ['comment without end runs to the end', 'a /* b <i>c', [w('a'), s(' '), c('/* b <i>c')]],
    ['"/" alone and stray closers are text', 'a/b */ ] } >', [w('a/b'), s(' '), w('*/'), s(' '), w(']'), s(' '), w('}'), s(' '), w('>')]],
    ['word stops at "/*"', 'ab/*c*/d', [w('ab'), c('/*c*/'), w('d')]],
    ['unrecognised block vanishes with its newline', '{$a + 1}\nnext', [w('next')]],
    ['unbalanced block runs to the end', 'keep {oops <b>rest', [w('keep'), s(' ')]],
    ['text after a call form\'s ")" is ignored, even unbalanced', '{set($x, 1) rest', [{ type: 'logic', value: { kind: 'set', varName: 'x', expr: '1' } }]],
    ['no-break space and other Unicode spaces are whitespace', 'a\u00a0b\u2003c\ufeffd', [w('a'), s('\u00a0'), w('b'), s('\u2003'), w('c'), s('\ufeff'), w('d')]],
    ['a bracketed note is an action', 'He said [sic] so', [w('He'), s(' '), w('said'), s(' '), a('[sic]'), s(' '), w('so')]],
  ])('%s', (_name, source, expected) => {
    expect(doravizo.Tokenise(source)).toEqual(expected)
  })

  test('with a ranges list, each token is located in the text it was read from; escapes and vanished blocks are gaps', () => {
    const source = 'Hi <b>you</b>\n[Pause(1)]\n/* c */\n`\n{set($x, 1)}\n{oops}\nend'
    const ranges: [number, number][] = []
    const tokens = doravizo.Tokenise(source, ranges)
    expect(tokens).toEqual(doravizo.Tokenise(source))
    expect(ranges.map(([a, b]) => source.slice(a, b))).toEqual(['Hi', ' ', '<b>', 'you', '</b>', '\n', '[Pause(1)]\n', '/* c */\n', '{set($x, 1)}\n', 'end'])
  })

  test.each<[string, string, unknown]>([
    ['set', '{set($gold, 10)}', { kind: 'set', varName: 'gold', expr: '10' }],
    ['set with one space and a list', '{set ($l, [1, 2,3])}', { kind: 'set', varName: 'l', expr: '[1,2,3]' }],
    ['set with one argument is not a set', '{set($x)}', null],
    ['set with two spaces is not recognised', '{set  ($x, 1)}', null],
    ['print shorthand', '{ $name }', { kind: 'print', expr: '$name' }],
    ['print with positional fallback', '{print($name, "stranger")}', { kind: 'print', expr: '$name', fallback: '"stranger"' }],
    ['print with keywords, any case', '{print($n, CAP = true, Fallback="x")}', { kind: 'print', expr: '$n', cap: 'true', fallback: '"x"' }],
    ['print: first non keyword argument is the fallback, later ones ignored', '{print($n, "a", "b", other=1)}', { kind: 'print', expr: '$n', fallback: '"a"' }],
    ['print without parentheses vanishes', '{print $name}', null],
    ['print whose parenthesis never closes vanishes', '{print($name}', null],
    ['log', '{log( "hi " + $x )}', { kind: 'log', expr: '"hi " + $x' }],
    ['if with an else line', '{if ($a > 1)\nbig\nelse\nsmall}', { kind: 'if', condition: '$a > 1', body: 'big', elseBody: 'small' }],
    ['if: text after a second else line is dropped', '{if ($a)\n1\n else \n2\nelse\n3}', { kind: 'if', condition: '$a', body: '1', elseBody: '2' }],
    ['if followed by a braced else', '{if ($a)\nyes}  else  {\n no \n}', { kind: 'if', condition: '$a', body: 'yes', elseBody: 'no' }],
    ['braced else replaces an else line', '{if ($a)\n1\nelse\n2} else {3}', { kind: 'if', condition: '$a', body: '1', elseBody: '3' }],
    ['if condition runs to the last ")" of its line', '{if (f($a) && ($b))  \nok}', { kind: 'if', condition: 'f($a) && ($b)', body: 'ok' }],
    ['if on one line vanishes', '{if ($a) yes}', null],
    ['if with text after the ")" vanishes', '{if ($a) x\nyes}', null],
    ['for over a number', '{for ($i in 3)\n{$i}}', { kind: 'for', varName: 'i', iterExpr: '3', body: '{$i}' }],
    ['for over a range keeps the inner parentheses', '{for ( $i in range(0, 3) )\nx}', { kind: 'for', varName: 'i', iterExpr: 'range(0, 3)', body: 'x' }],
    ['for on one line vanishes', '{for ($i in 3) x}', null],
    ['an expression in braces vanishes', '{$a + 1}', null],
  ])('logic block: %s', (_name, source, expected) => {
    const tokens = doravizo.Tokenise(source)
    if (expected === null) expect(tokens).toEqual([])
    else expect(tokens).toEqual([{ type: 'logic', value: expected }])
  })

  test('"else" only joins a block when a brace follows it', () => {
    expect(doravizo.Tokenise('{if ($a)\nyes} elsewhere {x}').map((t) => t.type)).toEqual(['logic', 'space', 'word', 'space'])
  })
})

describe('action parsing', () => {
  const { doravizo } = fakeGame()

  test.each<[string, { name: string; args: string[]; kwargs: Record<string, string> }]>([
    ['[AwaitClick]', { name: 'AwaitClick', args: [], kwargs: {} }],
    ['[ Pause ( 2 ) ]', { name: 'Pause', args: ['2'], kwargs: {} }],
    ['[SetCharacter(key, variant=name)]', { name: 'SetCharacter', args: ['key'], kwargs: { variant: 'name' } }],
    ['[LinkOption(node_fight, Fight back)]', { name: 'LinkOption', args: ['node_fight', 'Fight back'], kwargs: {} }],
    ['[LinkOption(a, "Yes, sir")]', { name: 'LinkOption', args: ['a', 'Yes, sir'], kwargs: {} }],
    ["[X('a', `b`, \"c', d)]", { name: 'X', args: ['a', 'b', '"c\', d'], kwargs: {} }],
    ['[X("say \\"hi\\", ok")]', { name: 'X', args: ['say \\"hi\\", ok'], kwargs: {} }],
    ['[X(f(1, 2), 3)]', { name: 'X', args: ['f(1, 2)', '3'], kwargs: {} }],
    ['[X(a,,b,)]', { name: 'X', args: ['a', '', 'b'], kwargs: {} }],
    ['[X([1, 2])]', { name: 'X', args: ['[1', '2]'], kwargs: {} }],
    ['[X(a) trailing]', { name: 'X', args: ['a'], kwargs: {} }],
    ['[X(a, b]', { name: 'X', args: [], kwargs: {} }],
    ['[X(speed = "fast", a b = c)]', { name: 'X', args: ['a b = c'], kwargs: { speed: 'fast' } }],
    ['[setvariant(a)]', { name: 'setvariant', args: ['a'], kwargs: {} }],
  ])('%s', (raw, expected) => {
    expect(doravizo.ParseAction(raw)).toEqual(expected)
  })

  test('a keyword named __proto__ is stored as a value, not as a prototype', () => {
    const action = doravizo.ParseAction('[X(__proto__=evil)]')
    expect(Object.getPrototypeOf(action.kwargs)).toBe(Object.prototype)
    expect(Object.getOwnPropertyDescriptor(action.kwargs, '__proto__')?.value).toBe('evil')
  })
})

describe('expressions and logic processing', () => {
  const run = (markup: string, vars: Record<string, unknown> = {}, locals: Record<string, unknown> = {}) => {
    const game = fakeGame(vars)
    const tokens = game.doravizo.ProcessLogic(game.doravizo.Tokenise(markup), { value: locals })
    const text = tokens.map((t) => (typeof t.value === 'string' ? t.value : '')).join('')
    return { ...game, tokens, text, locals }
  }

  test('set writes the Store, not the local object, even inside a loop of the same name', () => {
    const r = run('{for ($x in 2)\n{set($x, 5)}{$x}}', {}, {})
    expect(r.store.sets).toEqual([
      ['x', 5],
      ['x', 5],
    ])
    expect(r.text).toBe('01')
    expect(r.locals).toEqual({ x: 1 })
  })

  test.each<[string, string, Record<string, unknown>, Record<string, unknown>, string]>([
    ['shorthand prints a Store value', 'Hi {$name}!', { name: 'Ada' }, {}, 'Hi Ada!'],
    ['local variables win over the Store', '{$name}', { name: 'store' }, { name: 'local' }, 'local'],
    ['a local key holding undefined still wins', '{print($name, "fb")}', { name: 'store' }, { name: undefined }, 'fb'],
    ['fallback for a variable never set', '{print($who, "stranger")}', {}, {}, 'stranger'],
    ['no output when value and fallback are both missing', '({print($who, $also)})', {}, {}, '()'],
    ['cap upper-cases only the first letter', '{print($n, cap=true)}', { n: 'ada lovelace' }, {}, 'Ada lovelace'],
    ['a falsy cap changes nothing', '{print($n, cap=false)}', { n: 'abc' }, {}, 'abc'],
    ['numbers, booleans and lists print with string conversion', '{$n} {$b} {$l}', { n: 2.5, b: false, l: [1, 2] }, {}, '2.5 false 1,2'],
    ['if takes the body when truthy', '{if ($gold >= 10)\nrich\nelse\npoor}', { gold: 12 }, {}, 'rich'],
    ['if takes the else branch when falsy', '{if ($gold >= 10)\nrich} else {poor}', { gold: 2 }, {}, 'poor'],
    ['a failing condition takes the else branch', '{if (nope())\nyes\nelse\nno}', {}, {}, 'no'],
    ['nested logic inside a branch is processed', '{if (true)\n{for ($i in range(1, 4))\n{$i}}}', {}, {}, '123'],
    ['for over a list visits its elements', '{for ($c in $colours)\n({$c})}', { colours: ['red', 'blue'] }, {}, '(red)(blue)'],
    ['range with b <= a gives nothing', '({for ($i in range(3, 1))\nx})', {}, {}, '()'],
    ['range bounds are expressions', '{for ($i in range($lo, $lo + 2))\n{$i}}', { lo: 5 }, {}, '56'],
    ['a number below 1 gives nothing', '({for ($i in 0.5)\nx})', {}, {}, '()'],
    ['a string is not iterable', '({for ($i in "abc")\nx})', {}, {}, '()'],
    ['an infinite count gives nothing', '({for ($i in 1/0)\nx})', {}, {}, '()'],
    ['global objects can be named', '{print(Math.max(2, 7))}', {}, {}, '7'],
  ])('%s', (_name, markup, vars, locals, expected) => {
    expect(run(markup, vars, locals).text).toBe(expected)
  })

  test('a printed value with spaces is one word token and is never read as markup', () => {
    const r = run('{$v}', { v: '<i>x</i> [SFX(boom)] {w}' })
    expect(r.tokens).toEqual([{ type: 'word', value: '<i>x</i> [SFX(boom)] {w}' }])
  })

  test('blocks after an action are evaluated when the node is processed', () => {
    const r = run('[AwaitClick()]\n{set($seen, true)}{$seen}')
    expect(r.store.vars.seen).toBe(true)
    expect(r.tokens.map((t) => t.type)).toEqual(['action', 'word'])
  })

  test('reading a variable that exists nowhere creates it in the Store as undefined', () => {
    const r = run('{$ghost}')
    expect(Object.prototype.hasOwnProperty.call(r.store.vars, 'ghost')).toBe(true)
    expect(r.store.vars.ghost).toBeUndefined()
    expect(r.tokens).toEqual([])
  })

  // Values reach expressions as bound parameters, never as text: whatever a variable holds is
  // printed as it stands and cannot change what the expression does.
  const HOSTILE_VALUES: [string, string][] = [
    ['letters outside ASCII', 'Zoë, José, Łódź, 東京, Ærø'],
    ['an apostrophe', "O'Brien"],
    ['double quotes', 'say "hi"'],
    ['backslashes', 'C:\\temp\\new \\" \\'],
    ['newlines', 'two\nlines\r\nand more'],
    ['a template placeholder', '${globalThis.pwned = 1}'],
    ['a closing script tag', '</script><script>globalThis.pwned = 1</script>'],
    ['code that closes the expression', '"); globalThis.pwned = 1; ("'],
    ['backticks, semicolons, dollars and a hash', '`a`; $b #c'],
    ['a variable reference', '$other'],
    ['characters outside the Basic Multilingual Plane', '🦊 𝔘'],
  ]

  test.each(HOSTILE_VALUES)('a variable holding %s prints literally in every expression form', (_what, value) => {
    const r = run('{$v}|{print($v)}|{print($v, "fb")}|{print("<" + $v + ">")}|{if ($v == $v)\nsame\nelse\ndiffers}|{set($copy, $v)}', {
      v: value,
      other: 'OTHER',
    })
    expect(r.text).toBe(`${value}|${value}|${value}|<${value}>|same|`)
    expect(r.store.sets).toEqual([['copy', value]])
    expect(r.messages('warn')).toEqual([])
    expect((globalThis as { pwned?: unknown }).pwned).toBeUndefined()
  })

  test('a local variable with a hostile value prints literally too, and a loop carries it through', () => {
    const values = HOSTILE_VALUES.map(([, v]) => v)
    const r = run('{for ($x in $list)\n({$x})}', { list: values })
    expect(r.text).toBe(values.map((v) => `(${v})`).join(''))
    expect(r.messages('warn')).toEqual([])
  })

  test('the whitelist still applies to the author\'s own text, and its warning shows that text', () => {
    const r = run('{print($v; 1, "fb")}|{print(a$, "fb")}|{print("é" + $v, "fb")}', { v: 'x' })
    expect(r.text).toBe('fb|fb|fb')
    expect(r.messages('warn')).toEqual([
      '[Doravizo] Blocked unsafe expression: $v; 1',
      '[Doravizo] Blocked unsafe expression: a$',
      '[Doravizo] Blocked unsafe expression: "é" + $v',
    ])
  })

  test('an expression works on a copy of a list, as it did on its spliced text', () => {
    const r = run('{set($b, $a)}{print($a.push(3))}', { a: [1, 2] })
    expect(r.store.vars.a).toEqual([1, 2])
    expect(r.store.vars.b).toEqual([1, 2])
    expect(r.store.vars.b).not.toBe(r.store.vars.a)
    expect(r.text).toBe('3')
  })

  test('set whose expression throws stores undefined and warns', () => {
    const r = run('{set($x, missingFunction())}')
    expect(r.store.sets).toEqual([['x', undefined]])
    expect(r.messages('warn')[0]).toMatch(/^\[Doravizo\] Expression error: missingFunction\(\)/)
  })

  test('expressions run in strict mode', () => {
    const r = run('{print(undeclaredName = 1, "blocked")}')
    expect(r.text).toBe('blocked')
    expect(r.messages('warn')[0]).toContain('Expression error')
  })

  test('log writes the evaluated value after its prefix', () => {
    const r = run('{log($a * 2)}', { a: 21 })
    expect(r.logs).toContainEqual({ level: 'log', args: ['[Doravizo log]', 42] })
  })

  test('loop variables stay in the local object after the loop', () => {
    const locals: Record<string, unknown> = {}
    run('{for ($i in 3)\nx}', {}, locals)
    expect(locals.i).toBe(2)
  })

  test('a "$name" inside a string literal still shows the value\'s JSON text, now whatever it holds', () => {
    const { doravizo, messages } = fakeGame({ who: 'Bo', odd: "O'Brien `x` ${y}", n: 5 })
    expect(doravizo.Evaluate("'hi $who'")).toBe('hi "Bo"')
    expect(doravizo.Evaluate('"score: $n"')).toBe('score: 5')
    expect(doravizo.Evaluate("`$odd and $n`.length > 0 && `$odd and $n`")).toBe('"O\'Brien `x` ${y}" and 5')
    expect(doravizo.Evaluate("'say `$who`'")).toBe('say `"Bo"`')
    // a quote inside a comment opens no string
    expect(doravizo.Evaluate("$n /* it's */ + 1 // isn't it")).toBe(6)
    expect(messages('warn')).toEqual([])
  })

  test('deep nesting is cut off with a warning instead of exhausting the stack', () => {
    const depth = 200
    const markup = '{if (true)\n'.repeat(depth) + 'core' + '}'.repeat(depth)
    const r = run(markup)
    expect(r.text).toBe('')
    expect(r.messages('warn').some((m) => m.includes('nested too deeply'))).toBe(true)
  })
})
