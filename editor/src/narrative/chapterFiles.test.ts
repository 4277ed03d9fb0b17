import { describe, expect, test } from 'vitest'
import { chapterFromTemplate, newNode, parseChapter, serialiseChapter } from './chapterDocument'
import { chapterIdsElsewhere, listChapterFiles, readChapterFile, repairChapterId } from './chapterFiles'
import { projectWith } from './testSupport/chapterProject'

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/

describe('reading and writing chapter text', () => {
  test('a file written by the editor reads back to the same text, keys in their order', () => {
    const text = JSON.stringify(
      { tags: ['t'], id: 'x', nodes: [{ content: 'c', id: 'n', y: -1.5, x: 0.1 + 0.2, extra: { keep: true } }], name: 'N', custom: 1 },
      null,
      2,
    )
    const parsed = parseChapter(text)
    expect(parsed.ok && serialiseChapter(parsed.chapter)).toBe(text)
  })

  test.each([
    [null, 'Chapter not found'],
    ['{ broken', /JSON/],
    ['[1, 2]', 'Not a chapter: the file does not hold a JSON object'],
    ['"text"', 'Not a chapter: the file does not hold a JSON object'],
  ])('%j is not opened', (text, error) => {
    const parsed = parseChapter(text)
    expect(parsed.ok).toBe(false)
    if (!parsed.ok) expect(parsed.error).toMatch(error)
  })

  test('what would break the editor is mended; the link caches are left as stored', () => {
    const parsed = parseChapter('{"name":"x","nodes":[{"id":7,"x":0,"y":0,"content":"<link a>a</link>","connections":["stale"]},null,"junk"]}')
    if (!parsed.ok) throw new Error(parsed.error)
    expect(parsed.chapter.nodes).toEqual([{ id: '7', x: 0, y: 0, content: '<link a>a</link>', connections: ['stale'] }])
    expect(parsed.chapter.id).toBe('')
    // An object without a node list is some other file, not an empty chapter to be saved over it.
    expect(parseChapter('{"name":"x"}')).toMatchObject({ ok: false, reason: 'notChapter' })
  })

  test('a node made on the canvas has its keys in the stored order', () => {
    expect(Object.keys(newNode('n', 1, 2))).toEqual(['id', 'x', 'y', 'brokenLinks', 'content', 'connections'])
  })

  test('the chapter template is named after the new file and gets a fresh id', () => {
    const a = chapterFromTemplate('intro.zvcp')
    const b = chapterFromTemplate('intro.zvcp')
    expect(Object.keys(a)).toEqual(['name', 'description', 'nodes', 'id', 'tags'])
    expect(a).toMatchObject({
      name: 'intro',
      description: '',
      tags: [],
      nodes: [{ id: 'start', x: 13.776671767713538, y: -12.08739100258935, isStartNode: true, content: 'This is the beginning', brokenLinks: [], connections: [] }],
    })
    expect(a.id).toMatch(UUID_V4)
    expect(b.id).not.toBe(a.id)
  })
})

describe('chapter files in a project', () => {
  test('chapter files are found in every folder below "assets"', async () => {
    const mem = await projectWith({
      'assets/chapters/a.zvcp': '{"id":"A","nodes":[]}',
      'assets/deep/er/b.ZVCP': '{"id":"B","nodes":[]}',
      'assets/chapters/c.zvcp': 'not json',
      'assets/chapters/notes.txt': '',
      'root.zvcp': '{"id":"R"}',
    })
    expect((await listChapterFiles(mem.backend)).map((p) => p.join('/')).sort()).toEqual([
      'assets/chapters/a.zvcp',
      'assets/chapters/c.zvcp',
      'assets/deep/er/b.ZVCP',
    ])
    expect([...(await chapterIdsElsewhere(mem.backend, ['assets', 'chapters', 'a.zvcp']))]).toEqual(['B'])
    expect(await readChapterFile(mem.backend, ['assets', 'missing.zvcp'])).toEqual({ ok: false, error: 'Chapter not found', reason: 'missing' })
  })

  test.each([
    ['an empty id', '', [], true],
    ['a blank id', '  ', [], true],
    ['an id another file holds', 'dup', ['dup'], true],
    ['a unique id', 'mine', ['other'], false],
  ])('a chapter with %s (%j) gets a fresh id only when it must', (_what, id, elsewhere, changes) => {
    const parsed = parseChapter(JSON.stringify({ id, nodes: [] }))
    if (!parsed.ok) throw new Error(parsed.error)
    expect(repairChapterId(parsed.chapter, new Set(elsewhere))).toBe(changes)
    if (changes) expect(parsed.chapter.id).toMatch(UUID_V4)
    else expect(parsed.chapter.id).toBe(id)
  })
})
