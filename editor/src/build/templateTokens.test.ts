import { describe, expect, test } from 'vitest'
import fs from 'node:fs'
import { fileURLToPath } from 'node:url'
import { fillTemplate, templateTokenNames, TOKEN_CONTEXTS } from './templateTokens'
import { RUNTIME_TEMPLATES } from './runtimeTemplates'

describe('fillTemplate escaping', () => {
  test.each([
    ['html text', '<title>@@PROJECT_NAME@@</title>', { PROJECT_NAME: `Tom & Jerry's <script>"x"</script>` },
      '<title>Tom &#38; Jerry&#39;s &#60;script&#62;&#34;x&#34;&#60;/script&#62;</title>'],
    ['js string', 'var v = "@@APP_VERSION@@";', { APP_VERSION: '1.0" + alert(1) + "\\\n\u2028</script>' },
      'var v = "1.0\\" + alert(1) + \\"\\\\\\n\\u2028\\u003c/script>";'],
    ['json', 'var m = @@ASSET_MANIFEST@@;', { ASSET_MANIFEST: '[{"name":"a\u2028b"}]' },
      'var m = [\n  {\n    "name": "a\\u2028b"\n  }\n];'],
    ['number', 'width: @@DISPLAY_WIDTH@@px;', { DISPLAY_WIDTH: ' 1280 ' }, 'width: 1280px;'],
    ['css value', 'background: @@BACKGROUND_COLOUR@@;', { BACKGROUND_COLOUR: 'rgba(0, 0, 0, 0.5)' },
      'background: rgba(0, 0, 0, 0.5);'],
    ['generated markup', '@@SCENE_LIST@@', { SCENE_LIST: '<script src="a.js"></script>' }, '<script src="a.js"></script>'],
  ])('%s', (_label, text, tokens, expected) => {
    expect(fillTemplate(text, tokens)).toBe(expected)
  })

  test('escaped script strings and JSON evaluate back to the original values', () => {
    const tricky = `a"b'c\\d\n</script>\u2028\u2029${'${x}'}`
    const code = fillTemplate('({ v: "@@APP_VERSION@@", j: @@DEFAULT_VARIABLES@@ })', {
      APP_VERSION: tricky,
      DEFAULT_VARIABLES: JSON.stringify({ s: tricky }),
    })
    expect(new Function(`return ${code}`)()).toEqual({ v: tricky, j: { s: tricky } })
  })

  test.each([
    ['DISPLAY_WIDTH', '100px'],
    ['DISPLAY_HEIGHT', '1e3'],
    ['BACKGROUND_COLOUR', 'red; } body { display: none'],
    ['BACKGROUND_COLOUR', 'red /* comment'],
    ['BACKGROUND_COLOUR', 'url("x")'],
    ['ASSET_MANIFEST', '[1, 2'],
    ['FIRST_SCENE', 'intro'],
  ])('%s refuses %j', (name, value) => {
    expect(() => fillTemplate(`@@${name}@@`, { [name]: value })).toThrow(`@@${name}@@`)
  })

  test('unknown or missing tokens: empty text (null in JSON slots), reported; values are not scanned again', () => {
    const missing: string[] = []
    const out = fillTemplate(
      'a@@NOPE@@b @@FIRST_SCENE@@ @@APP_VERSION@@ @@lower@@',
      { APP_VERSION: '@@PROJECT_NAME@@' },
      (n) => missing.push(n),
    )
    expect(out).toBe('ab null @@PROJECT_NAME@@ @@lower@@')
    expect(missing).toEqual(['NOPE', 'FIRST_SCENE'])
    expect(() => fillTemplate('@@NEW_TOKEN@@', { NEW_TOKEN: 'x' })).toThrow('has no declared context')
  })

  test('replacement patterns in values are taken literally', () => {
    expect(fillTemplate('@@SCENE_REGISTRY@@', { SCENE_REGISTRY: "$& $' $1" })).toBe("$& $' $1")
  })
})

describe('runtime templates on disk', () => {
  const dir = fileURLToPath(new URL('../../../build-templates/', import.meta.url))

  test('every token of every present template has a declared context and is in its token set', () => {
    for (const t of RUNTIME_TEMPLATES) {
      const file = dir + t.template
      if (!fs.existsSync(file)) continue
      for (const name of templateTokenNames(fs.readFileSync(file, 'utf8'))) {
        expect(TOKEN_CONTEXTS[name], `${t.template}: @@${name}@@`).toBeDefined()
        expect(t.tokenSets.length, `${t.template} receives no tokens but carries @@${name}@@`).toBeGreaterThan(0)
      }
    }
  })
})
