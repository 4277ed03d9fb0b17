import { describe, expect, test } from 'vitest'
import {
  downloadWebFontFamily,
  familyStylesheetUrl,
  parseFontFaces,
  previewStylesheetUrl,
  webFontReferenceCss,
  type WebFontDownloadDeps,
} from './webFontService'

const SHEET = `/* cyrillic */
@font-face {
  font-family: 'Nova Mono';
  font-style: normal;
  font-weight: 400;
  font-display: swap;
  src: url(https://files.example/nova-cyr.woff2) format('woff2');
}
/* latin */
@font-face {
  font-family: 'Nova Mono';
  font-style: normal;
  font-weight: 400;
  font-display: swap;
  src: url(https://files.example/nova-400.woff2) format('woff2');
}
/* latin */
@font-face {
  font-family: 'Nova Mono';
  font-style: italic;
  font-weight: 700;
  src: url("https://files.example/nova-700i.woff2") format('woff2'), url(other.woff) format('woff');
}
/* latin */
@font-face {
  font-family: 'Nova Mono';
  font-style: normal;
  font-weight: 400;
  src: url(https://files.example/duplicate.woff2) format('woff2');
}`

describe('web-font stylesheets', () => {
  test('preview asks for the first 40 families at weight 400', () => {
    const families = Array.from({ length: 45 }, (_, i) => `Font ${i}`)
    const url = previewStylesheetUrl('http://fonts.test/', families)!
    expect(url.startsWith('http://fonts.test/css2?family=Font+0:wght@400&family=Font+1:wght@400')).toBe(true)
    expect(url.endsWith('&display=swap')).toBe(true)
    expect(url.match(/family=/g)).toHaveLength(40)
    expect(previewStylesheetUrl('http://fonts.test', [])).toBeNull()
  })

  test('a family download asks for every weight upright and italic', () => {
    expect(familyStylesheetUrl('http://fonts.test', 'Nova Mono')).toBe(
      'http://fonts.test/css2?family=Nova+Mono:ital,wght@0,100;0,200;0,300;0,400;0,500;0,600;0,700;0,800;0,900;1,100;1,200;1,300;1,400;1,500;1,600;1,700;1,800;1,900&display=swap',
    )
  })

  test('latin blocks win; first source, weight and style; one block per weight and style', () => {
    expect(parseFontFaces(SHEET)).toEqual([
      { url: 'https://files.example/nova-400.woff2', weight: 400, style: 'normal' },
      { url: 'https://files.example/nova-700i.woff2', weight: 700, style: 'italic' },
    ])
  })

  test('without latin comments every block counts; missing weight and style take the defaults', () => {
    expect(parseFontFaces("@font-face { src: url('a.woff2'); }\n@font-face { font-weight: 300; src: url(b.woff2); }")).toEqual([
      { url: 'a.woff2', weight: 400, style: 'normal' },
      { url: 'b.woff2', weight: 300, style: 'normal' },
    ])
    expect(parseFontFaces('body { color: red }')).toEqual([])
  })

  test('the reference stylesheet has one rule per face pointing at the stored files', () => {
    expect(webFontReferenceCss('Nova Mono', [{ url: 'x', weight: 700, style: 'italic' }])).toBe(
      "@font-face {\n  font-family: 'Nova Mono';\n  font-style: italic;\n  font-weight: 700;\n  font-display: swap;\n  src: url('./NovaMono-700italic.woff2') format('woff2');\n}",
    )
  })
})

function fakeService(routes: Record<string, { status?: number; body: string | Uint8Array } | 'down'>) {
  const saved: Record<string, string | Uint8Array> = {}
  const requested: string[] = []
  const deps: WebFontDownloadDeps = {
    serviceUrl: 'http://fonts.test',
    fetch: (async (input: string) => {
      requested.push(input)
      const key = Object.keys(routes).find((k) => input.startsWith(k))
      const route = key ? routes[key] : undefined
      if (!route || route === 'down') throw new TypeError('Failed to fetch')
      return new Response(route.body as BodyInit, { status: route.status ?? 200 })
    }) as typeof fetch,
    saveFile: async (folder, name, data) => {
      saved[[...folder, name].join('/')] = data
      return true
    },
  }
  return { deps, saved, requested }
}

describe('downloading a family', () => {
  test('stores each face as woff2 and a reference stylesheet under assets/fonts/<family>/', async () => {
    const s = fakeService({
      'http://fonts.test/css2': { body: SHEET },
      'https://files.example/nova-400': { body: new Uint8Array([1, 2]) },
      'https://files.example/nova-700i': { body: new Uint8Array([3]) },
    })
    const result = await downloadWebFontFamily('Nova Mono', s.deps)
    expect(result).toEqual({ ok: true, folder: ['assets', 'fonts', 'Nova Mono'], files: ['NovaMono-400.woff2', 'NovaMono-700italic.woff2', 'NovaMono.css'] })
    expect(s.saved['assets/fonts/Nova Mono/NovaMono-400.woff2']).toEqual(new Uint8Array([1, 2]))
    expect(String(s.saved['assets/fonts/Nova Mono/NovaMono.css'])).toContain("src: url('./NovaMono-700italic.woff2') format('woff2');")
  })

  test.each([
    ['the service answers with an error status', { 'http://fonts.test/css2': { status: 400, body: 'bad' } }, { key: 'error.serviceStatus', params: { status: 400 } }],
    ['the service cannot be reached', {}, { key: 'error.unreachable', params: { url: 'http://fonts.test' } }],
    ['the stylesheet has no faces', { 'http://fonts.test/css2': { body: '/* nothing */' } }, { key: 'error.noFontData' }],
    [
      'a font file fails',
      { 'http://fonts.test/css2': { body: SHEET }, 'https://files.example/nova-400': { status: 404, body: '' } },
      { key: 'error.fileFetch', params: { status: 404 } },
    ],
    ['a face points at a local file', { 'http://fonts.test/css2': { body: "@font-face { src: url(file:///etc/passwd); }" } }, { key: 'error.noFontData' }],
  ])('%s', async (_n, routes, problem) => {
    const s = fakeService(routes as never)
    expect(await downloadWebFontFamily('Nova Mono', s.deps)).toEqual({ ok: false, problem })
    expect(Object.keys(s.saved).filter((k) => k.endsWith('.css'))).toEqual([])
  })

  test('a family name that would leave the fonts folder is refused before any request', async () => {
    const s = fakeService({})
    expect((await downloadWebFontFamily('../../etc', s.deps)).ok).toBe(false)
    expect(s.requested).toEqual([])
  })
})
