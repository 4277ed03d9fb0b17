import { describe, expect, test } from 'vitest'
import { parseAtlasPageNames } from './spineAtlas.js'

const page = (name: string) => `${name}\nsize: 64, 64\nfilter: Linear, Linear\nhead\n  bounds: 0, 0, 32, 32\nbody\n  bounds: 32, 0, 32, 32`

describe('Spine atlas page names', () => {
  test.each([
    ['one page with its regions', page('hero.png'), ['hero.png']],
    ['three pages, blank lines before the first', `\n\n${page('a.png')}\n\n${page('b 2.png')}\n\n\n${page('c.png')}\n`, ['a.png', 'b 2.png', 'c.png']],
    ['CR LF and CR line ends, indented blank lines', `${page('a.png')}\r\n  \r\n${page('b.png')}`.replace(/\n/g, '\r'), ['a.png', 'b.png']],
    ['an empty text', '', []],
    ['not text at all', 42 as unknown as string, []],
  ])('%s', (_label, text, names) => {
    expect(parseAtlasPageNames(text)).toEqual(names)
  })
})
