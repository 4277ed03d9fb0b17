import { describe, expect, test } from 'vitest'
import { checkReferenceId, domKey, generateNodeId, normaliseReferenceId, regenerateNodeId, setReferenceId } from './nodeIds'
import { defaultProps, makeNode, NODE_TYPES } from './nodeDefaults'
import { parseHandlerRef, normaliseHandlerField, filterHandlerTyping } from './handlerRef'
import { descendantIds, findNode, findParent, flattenForPickers, referencedScenes } from './sceneTree'
import type { SceneNode } from './sceneTypes'

const tree = (id: string, type = 'container', children: SceneNode[] = [], props = {}): SceneNode =>
  ({ ...makeNode(type as never), id, name: id, props: { ...defaultProps(type), ...props }, children }) as SceneNode

describe('node IDs and DOM keys', () => {
  test('generated IDs are the type prefix, "-", and 13 characters of a random UUID', () => {
    expect(generateNodeId('container', '1a2b3c4d-5e6f-4a1b-8c9d-0e1f2a3b4c5d')).toBe('con-1a2b3c4d-5e6f')
    expect(generateNodeId('scene', '0f9e8d7c-6b5a-4000-8000-000000000000')).toBe('sce-0f9e8d7c-6b5a')
    const a = generateNodeId('textinput')
    expect(a).toMatch(/^tex-[0-9a-f]{8}-[0-9a-f]{4}$/)
    expect(generateNodeId('textinput')).not.toBe(a)
  })

  test('typed reference IDs and DOM keys, table', () => {
    const refs: [string, string][] = [
      ['Main Button!', 'main_button'],
      ['  Hero   Portrait  ', '_hero_portrait_'],
      ['ÄÖ-ok_1', '-ok_1'],
    ]
    for (const [typed, id] of refs) expect(normaliseReferenceId(typed), typed).toBe(id)
    const keys: [string, string][] = [
      ['con-1a2b3c4d-5e6f', 'con_1a2b3c4d_5e6f'],
      ['settings_panel', 'settings_panel'],
      ['__root__', 'root'],
      ['a.b c$', 'a_b_c$'],
    ]
    for (const [id, key] of keys) expect(domKey(id), id).toBe(key)
  })

  test('setting a reference ID refuses empty, unchanged, taken and unusable IDs and keeps the old one', () => {
    const button = tree('btn-1', 'button')
    const root = tree('__root__', 'container', [tree('other'), tree('a_b'), button])
    const refusals: [string, string][] = [
      ['!!!', 'empty'],
      ['btn-1', 'unchanged'],
      ['Other', 'taken'],
      ['1st', 'badKey'],
      ['style', 'reservedKey'],
      ['class', 'reservedKey'],
      ['root', 'reservedKey'],
      ['a-b', 'keyTaken'],
    ]
    for (const [typed, reason] of refusals) {
      expect(checkReferenceId(root, 'btn-1', typed), typed).toMatchObject({ ok: false, reason })
      expect(setReferenceId(root, button, typed)).toBe(false)
      expect(button.id).toBe('btn-1')
    }
    expect(setReferenceId(root, button, 'Main Button!')).toBe(true)
    expect(button).toMatchObject({ id: 'main_button', props: { referenceable: true } })
    regenerateNodeId(button, '12345678-9abc-4def-8000-000000000000')
    expect(button).toMatchObject({ id: 'but-12345678-9abc', props: { referenceable: false } })
  })
})

describe('making nodes', () => {
  test('each type gets its size and props; a name is suffixed while a node ID equals it', () => {
    const expectedSizes: Record<string, [number, number]> = {
      container: [400, 300],
      text: [320, 80],
      image: [256, 256],
      video: [400, 225],
      button: [220, 80],
      slider: [220, 24],
      checkbox: [160, 24],
      textinput: [220, 36],
      scene: [1280, 720],
      scene3d: [480, 270],
      spine: [300, 400],
      marker: [0, 0],
      animator: [0, 0],
      particles: [200, 200],
    }
    expect(NODE_TYPES.map((t) => t.type)).toEqual(Object.keys(expectedSizes))
    for (const { type } of NODE_TYPES) {
      const n = makeNode(type, 5, 6)
      expect([n.w, n.h], type).toEqual(expectedSizes[type])
      expect(n).toMatchObject({ name: type, x: 5, y: 6, rotation: 0, scaleX: 1, originX: 50, opacity: 1, visible: true, children: [] })
      expect(n.id.startsWith(`${type.slice(0, 3)}-`)).toBe(true)
    }
    expect(makeNode('animator').props).toEqual({ animatedProperties: { clips: [], defaultClipId: null } })
    expect(makeNode('text').props).toMatchObject({ content: 'New text node', fontSize: 20, lineHeight: 1.55 })
    expect(makeNode('image').props).toMatchObject({ maskTargetId: null, sliceTop: 10, dragReturnOnInvalidDrop: true })
    const root = tree('__root__', 'container', [tree('text'), tree('text 1')])
    expect(makeNode('text', 40, 40, root).name).toBe('text 2')
    expect(makeNode('image', 40, 40, root).name).toBe('image')
  })

  test('default props are fresh objects', () => {
    const a = defaultProps('scene')
    ;(a.varValues as Record<string, unknown>).x = 1
    expect(defaultProps('scene').varValues).toEqual({})
  })
})

describe('handler references', () => {
  test('parse table', () => {
    const cases: [unknown, ReturnType<typeof parseHandlerRef>][] = [
      ['onPlay', { name: 'onPlay', args: '' }],
      ['  selectSlot(2) ', { name: 'selectSlot', args: '2' }],
      ['go ( "a", [1,2] )', { name: 'go', args: ' "a", [1,2] ' }],
      ['$x_1()', { name: '$x_1', args: '' }],
      ['f(g(1))', { name: 'f', args: 'g(1)' }],
      ['', null],
      ['   ', null],
      ['1abc', null],
      ['a.b', null],
      ['go(1', null],
      ['go 1', null],
      [undefined, null],
      [42, null],
    ]
    for (const [text, expected] of cases) expect(parseHandlerRef(text), String(text)).toEqual(expected)
  })

  test('typed and stored forms of handler fields', () => {
    expect(filterHandlerTyping('go(1, "x");')).toBe('go(1 x)')
    expect(normaliseHandlerField('select  slot(2)!')).toBe('select_slot(2)')
  })
})

describe('tree queries', () => {
  const inner = tree('inner')
  const sub = tree('sub', 'scene', [tree('hidden-in-sub')], { scenePath: 'assets/sub scenes/A.zvsc' })
  const spine = tree('sp', 'spine', [tree('in-spine')])
  const root = tree('__root__', 'container', [tree('a', 'container', [inner, sub]), spine, tree('b', 'scene', [], { scenePath: 'x/B.zvsc' })])

  test('find node and parent, flatten for pickers, descendants and referenced scenes', () => {
    expect(findNode(root, 'inner')).toBe(inner)
    expect(findNode(root, '__root__')).toBe(root)
    expect(findNode(root, 'nope')).toBeNull()
    expect(findParent(root, 'inner')?.id).toBe('a')
    expect(findParent(root, '__root__')).toBeNull()
    expect(flattenForPickers(root).map((e) => `${e.depth}:${e.id}`)).toEqual(['0:a', '1:inner', '1:sub', '0:sp', '1:in-spine', '0:b'])
    expect(descendantIds(root)).toEqual(['a', 'inner', 'sub', 'sp', 'b'])
    expect([...referencedScenes(root)]).toEqual(['assets/sub scenes/A.zvsc', 'x/B.zvsc'])
  })
})
