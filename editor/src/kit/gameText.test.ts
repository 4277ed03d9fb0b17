import { describe, expect, test } from 'vitest'
import {
  cssIdent,
  cssString,
  cssUrl,
  htmlText,
  jsCommentText,
  jsLiteral,
  jsString,
  jsStringContent,
  jsTemplate,
  scriptJson,
} from './gameText'

// Values that try every way out of the place they are written into.
const HOSTILE = [
  'quote " and backslash \\ end',
  "single ' quote",
  '</script><script>globalThis.__pwned = "tag"</script>',
  '</style><style>body { display: none }',
  'line\u2028separator\u2029paragraph',
  'back`tick ${globalThis.__pwned = "tpl"} \\${x}',
  '"); globalThis.__pwned = "dq"; ("',
  'new\nline and\r\nwindows\ttab\0nul',
  '*/ globalThis.__pwned = "comment"; /*',
  '\\u0041 looks escaped',
  '<!-- html comment',
  'astral \u{1F600} and lone \uD800 surrogate',
]

const evaluate = (code: string): unknown => new Function(`return ${code};`)()

describe('exact text per context', () => {
  test.each([
    ['js string', jsString('say "hi" \\ </script>\u2028'), '"say \\"hi\\" \\\\ \\u003c/script>\\u2028"'],
    ['js string of a non-string', jsString(undefined), '""'],
    ['js string content (template writes the quotes)', jsStringContent(`1.0" + x + "\n'`), `1.0\\" + x + \\"\\n'`],
    ['script JSON', scriptJson({ a: '</script>\u2029' }), '{\n  "a": "\\u003c/script>\\u2029"\n}'],
    ['compact script JSON', scriptJson(['x'], 0), '["x"]'],
    ['undefined as script JSON', scriptJson(undefined), 'null'],
    ['template literal', jsTemplate('a`b${c}\\d</style>\r'), '`a\\`b\\${c}\\\\d\\x3C/style>\\r`'],
    ['comment text', jsCommentText('a\r\nb\u2028c</script>'), 'a b c\\u003c/script>'],
    ['literal with __proto__ key', jsLiteral(JSON.parse('{"__proto__":1,"n":[1,null,true]}')), '{["__proto__"]: 1, "n": [1, null, true]}'],
    ['literal drops functions and non-finite numbers', jsLiteral({ f: () => 1, n: Infinity }), '{"n": null}'],
    ['html text', htmlText(`Tom & Jerry's <b>"x"</b>`), 'Tom &#38; Jerry&#39;s &#60;b&#62;&#34;x&#34;&#60;/b&#62;'],
    ['css string, double quotes', cssString('My "Font" it\'s \\'), '"My \\"Font\\" it\'s \\\\"'],
    ['css string, single quotes', cssString('it\'s "x"', "'"), '\'it\\\'s "x"\''],
    ['css string: line breaks and "<" as hex escapes', cssString('a\nb\fc\x7f</style>'), '"a\\a b\\c c\\7f \\3c /style>"'],
    ['css url', cssUrl('assets/it\'s "here".png'), 'url("assets/it\'s \\"here\\".png")'],
    ['css ident, plain', cssIdent('scene-node_1'), 'scene-node_1'],
    ['css ident, leading digit', cssIdent('1st'), '\\31 st'],
    ['css ident, hyphen then digit', cssIdent('-1'), '-\\31 '],
    ['css ident, lone hyphen', cssIdent('-'), '\\-'],
    ['css ident, punctuation and braces', cssIdent('a.b{c}'), 'a\\.b\\{c\\}'],
    ['css ident, non-ASCII kept', cssIdent('über'), 'über'],
    ['css ident, control and NUL', cssIdent('a\nb\0'), 'a\\a b\uFFFD'],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected)
  })
})

describe('every hostile value stays data', () => {
  test.each(HOSTILE)('%j', (s) => {
    const scripts = [jsString(s), `"${jsStringContent(s)}"`, jsTemplate(s), scriptJson({ [s]: [s] }), jsLiteral({ [s]: [s] })]
    for (const code of scripts) {
      expect(code).not.toMatch(/<\/script|<!--/i)
      expect(code).not.toMatch(/[\u2028\u2029]/)
      expect(evaluate(code), code).toEqual(code.endsWith('}') ? { [s]: [s] } : s)
    }
    // A comment stays on its line, so nothing after it can run.
    expect(evaluate(`1 // ${jsCommentText(s)}\n`)).toBe(1)
    expect(htmlText(s)).not.toMatch(/[<>"']/)
    for (const css of [cssString(s), cssString(s, "'"), cssUrl(s), cssIdent(s)]) {
      expect(css).not.toMatch(/<\/style/i)
      expect(css).not.toMatch(/[\n\r\f]/)
    }
    // Outside escapes, the only quotes in a CSS string are its own two.
    for (const q of ['"', "'"] as const) {
      const body = cssString(s, q).slice(1, -1).replace(/\\[0-9a-f]+ |\\./gi, '')
      expect(body).not.toContain(q)
      expect(body).not.toContain('\\')
    }
    expect(cssIdent(s).replace(/\\[0-9a-f]+ |\\./gi, '')).toMatch(/^[\w\-\u0080-\uFFFF]*$/)
  })

  test('a "__proto__" key in data stays an ordinary key', () => {
    const back = evaluate(jsLiteral(JSON.parse('{"__proto__":{"polluted":true},"a":null}'))) as object
    expect(Object.getPrototypeOf(back)).toBe(Object.prototype)
    expect(Object.keys(back)).toEqual(['__proto__', 'a'])
  })
})
