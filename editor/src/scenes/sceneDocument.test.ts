import { describe, expect, test, vi } from 'vitest'
import { readSceneDocument, writeSceneDocument } from './sceneDocument'
import type { SceneDocument, SceneNode } from './sceneTypes'

const node = (over: Partial<SceneNode> & Record<string, unknown>): Record<string, unknown> => ({
  name: 'n',
  id: 'n',
  type: 'container',
  visible: true,
  userSelect: true,
  x: 0,
  y: 0,
  w: 10,
  h: 10,
  rotation: 0,
  opacity: 1,
  zIndex: 0,
  props: {},
  children: [],
  ...over,
})

function read(file: unknown): { doc: SceneDocument; warnings: string[] } {
  const r = readSceneDocument(JSON.stringify(file))
  if (!r.ok) throw new Error(r.error)
  return { doc: r.document, warnings: r.warnings }
}

describe('reading a scene file', () => {
  test('a bare file gets every top-level default and is written back with all five keys', () => {
    const { doc } = read({ root: { children: [] } })
    expect(doc).toMatchObject({ version: 1, name: '', description: '', refImage: { path: '' } })
    expect(Object.keys(JSON.parse(writeSceneDocument(doc)))).toEqual(['version', 'name', 'description', 'refImage', 'root'])
  })

  test('the root is rebuilt as a container with its defaults; size and unknown root fields are not read', () => {
    const { doc } = read({
      root: { id: 'other', type: 'group', w: 10, h: 20, opacity: 0.5, extra: 1, props: { bgColor: '#000' }, scaleX: 2 },
    })
    const root = doc.root
    expect(root).toMatchObject({ id: '__root__', name: 'Scene', type: 'container', visible: true, userSelect: true, x: 0, y: 0 })
    expect(root).toMatchObject({ w: 1280, h: 720, opacity: 0.5, scaleX: 2, scaleY: 1, originX: 50, props: { bgColor: '#000' } })
    expect(root.extra).toBeUndefined()
  })

  test('repairs, table of stored node -> node after reading', () => {
    const cases: [string, Record<string, unknown>, Record<string, unknown>][] = [
      [
        'legacy nine-slice becomes an image with the image defaults it lacked',
        node({ id: 'a', type: 'nineslice', props: { sliceTop: 12, alt: 'kept' } }),
        { type: 'image', props: { nineslice: true, sliceTop: 12, objectFit: 'contain', alt: 'kept', flipH: false, flipV: false } },
      ],
      ['transform defaults on a node without them', node({ id: 'b' }), { scaleX: 1, scaleY: 1, skewX: 0, skewY: 0, originX: 50, originY: 50 }],
      ['existing transform values stay', node({ id: 'c', scaleX: 0.5, originY: 0 }), { scaleX: 0.5, originY: 0 }],
      [
        'an old single-animation animator becomes one default clip',
        node({ id: 'd', type: 'animator', props: { animatedProperties: { properties: [], durationMs: 500, autoplay: true } } }),
        { props: { animatedProperties: { clips: [{ name: 'Animation', durationMs: 500, iterationCount: 1, fillMode: 'forwards', events: [] }] } } },
      ],
      ['a node without props or children gets empty ones', { name: 'x', id: 'e', type: 'marker' }, { props: {}, children: [] }],
      ['unknown node fields and props survive', node({ id: 'f', custom: 7, props: { before: 'x', hover: { a: 1 } } }), { custom: 7, props: { before: 'x', hover: { a: 1 } } }],
    ]
    for (const [label, stored, expected] of cases) {
      const { doc } = read({ root: { children: [stored] } })
      expect(doc.root.children[0], label).toMatchObject(expected)
    }
  })

  test('an old animator clip set becomes the default clip only when it was autoplay', () => {
    const { doc } = read({ root: { children: [node({ id: 'd', type: 'animator', props: { animatedProperties: { properties: [] } } })] } })
    const set = doc.root.children[0].props.animatedProperties as { clips: { id: string }[]; defaultClipId: string | null }
    expect(set.clips[0].id).toMatch(/^ancl-[0-9a-f]{8}$/)
    expect(set.defaultClipId).toBeNull()
  })

  test('node animations move to the root; a duplicate key keeps the first and warns when the bodies differ', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { doc, warnings } = read({
      root: {
        props: { animations: [{ key: 'rootOwn', animation: 'a' }] },
        children: [
          node({ id: 'one', props: { animations: [{ key: 'pulse', animation: '0% { opacity: 0 }' }] } }),
          node({
            id: 'two',
            props: { animations: [{ key: 'pulse', animation: '0% { opacity: 1 }' }, { key: 'rootOwn', animation: 'a' }] },
          }),
        ],
      },
    })
    warn.mockRestore()
    expect(doc.root.props.animations).toEqual([
      { key: 'rootOwn', animation: 'a' },
      { key: 'pulse', animation: '0% { opacity: 0 }' },
    ])
    expect(doc.root.children.map((c) => c.props.animations)).toEqual([[], []])
    expect(warnings).toEqual(['Duplicate animation key "pulse" on node "two" dropped in favor of an earlier definition.'])
  })

  test('a text that is not a scene document is an error, never an empty scene', () => {
    for (const text of ['{ "root": ', '', 'null', '[1,2]', '"scene"']) {
      const r = readSceneDocument(text)
      expect(r.ok, text).toBe(false)
    }
  })
})

describe('writing a scene file', () => {
  test('node fields come in their fixed order, then unknown fields; unknown top-level keys are dropped', () => {
    const { doc } = read({
      surprise: true,
      root: {
        props: { bgColor: '#123' },
        children: [{ custom: 1, props: { z: 1, a: 2 }, children: [], id: 'k', name: 'k', type: 'text', xUnit: '%', locked: true }],
      },
    })
    const text = writeSceneDocument(doc)
    const written = JSON.parse(text)
    expect(written.surprise).toBeUndefined()
    expect(Object.keys(written.root.children[0])).toEqual([
      'name',
      'id',
      'type',
      'scaleX',
      'scaleY',
      'skewX',
      'skewY',
      'originX',
      'originY',
      'props',
      'children',
      'locked',
      'xUnit',
      'custom',
    ])
    expect(Object.keys(written.root.children[0].props)).toEqual(['z', 'a'])
    expect(text).toContain('\n  "root": {\n    "name"')
  })

  test('read, write, read gives the same document', () => {
    const { doc } = read({ name: 'S', root: { children: [node({ id: 'a', props: { css: ['color: red'] } })] } })
    const again = read(JSON.parse(writeSceneDocument(doc))).doc
    expect(again).toEqual(doc)
  })
})
