import { describe, expect, test } from 'vitest'
import type { SceneNode } from '../sceneTypes'
import { makeNode } from '../nodeDefaults'
import { findNode } from '../sceneTree'
import { newClip, newTrack } from '../animation/clipModel'
import { emptyRoot } from './sceneEditStore'
import { addChild, ancestorsOf, dropPositionAt, duplicateNode, moveNode, replaceWithInstance, subSceneDocumentFor } from './treeOps'
import { appendHandler, handlerName, isHandlerDefined } from './handlerScript'

let counter = 0
const uuid = () => `0000000${(++counter).toString(16)}`.slice(-8) + '-aaaa-4bbb-8ccc-dddddddddddd'

function tree(): SceneNode {
  const root = emptyRoot()
  const a = makeNode('container', 40, 40, root)
  a.id = 'a'
  const a1 = makeNode('text', 0, 0, root)
  a1.id = 'a1'
  a.children.push(a1)
  const b = makeNode('scene', 0, 0, root)
  b.id = 'b'
  const c = makeNode('image', 0, 0, root)
  c.id = 'c'
  root.children.push(a, b, c)
  return root
}

const ids = (node: SceneNode) => node.children.map((c) => c.id)

describe('adding', () => {
  test('three containers added to an empty root land at 40/40, 60/60 and 80/80', () => {
    const root = emptyRoot()
    const placed = [1, 2, 3].map(() => addChild(root, '__root__', 'container')!)
    expect(placed.map((n) => [n.x, n.y])).toEqual([
      [40, 40],
      [60, 60],
      [80, 80],
    ])
    expect(root.children).toEqual(placed)
  })

  test('a Scene Instance takes no children', () => {
    const root = tree()
    expect(addChild(root, 'b', 'text')).toBeNull()
  })
})

describe('duplicating', () => {
  test('the copy gets new IDs, no reference, a fresh name, +20/+20, and sits right after its source', () => {
    const root = tree()
    const a = findNode(root, 'a')!
    a.id = 'panel'
    a.name = 'panel'
    a.props.referenceable = true
    const copy = duplicateNode(root, 'panel', uuid)!
    expect(ids(root)).toEqual(['panel', copy.id, 'b', 'c'])
    expect(copy.id).toMatch(/^con-[0-9a-f]{8}-aaaa$/)
    expect(copy.props.referenceable).toBe(false)
    // the name rule: "panel" is some node's ID, so the copy is "panel 1"
    expect(copy.name).toBe('panel 1')
    expect([copy.x, copy.y]).toEqual([60, 60])
    expect(copy.children[0].id).not.toBe('a1')
  })

  test("an animator's tracks aimed inside the copied subtree aim at the copies; others become null", () => {
    const root = emptyRoot()
    const animator = makeNode('animator', 0, 0, root)
    animator.id = 'anim'
    const inside = makeNode('image', 0, 0, root)
    inside.id = 'inside'
    animator.children.push(inside)
    const outside = makeNode('text', 0, 0, root)
    outside.id = 'outside'
    root.children.push(animator, outside)
    const clip = newClip('Intro')
    clip.properties.push(newTrack('opacity', 'inside'), newTrack('x', 'outside'), newTrack('y', null))
    animator.props.animatedProperties = { clips: [clip], defaultClipId: null }
    const image = makeNode('image', 0, 0, root)
    image.props.maskTargetId = 'inside'
    inside.children.push(image)

    const copy = duplicateNode(root, 'anim', uuid)!
    const copiedInside = copy.children[0]
    const tracks = (copy.props.animatedProperties as { clips: { properties: { targetNodeId: string | null }[] }[] }).clips[0].properties
    expect(tracks.map((t) => t.targetNodeId)).toEqual([copiedInside.id, null, null])
    expect(copiedInside.children[0].props.maskTargetId).toBe('inside')
    // the source is untouched
    expect((animator.props.animatedProperties as typeof copy.props.animatedProperties & { clips: { properties: { targetNodeId: string }[] }[] }).clips[0].properties[0].targetNodeId).toBe('inside')
  })
})

describe('tree drag and drop', () => {
  test.each([
    [0, 'before'],
    [7, 'before'],
    [8, 'inside'],
    [18, 'inside'],
    [19, 'after'],
    [26, 'after'],
  ] as const)('a drop %d px into a 26 px row is %s', (y, expected) => {
    expect(dropPositionAt(y, 26)).toBe(expected)
  })

  test('before, inside (as first child) and after', () => {
    let root = tree()
    expect(moveNode(root, 'c', 'a', 'before')?.id).toBe('__root__')
    expect(ids(root)).toEqual(['c', 'a', 'b'])
    root = tree()
    moveNode(root, 'c', 'a', 'inside')
    expect(ids(findNode(root, 'a')!)).toEqual(['c', 'a1'])
    root = tree()
    moveNode(root, 'a', 'b', 'after')
    expect(ids(root)).toEqual(['b', 'a', 'c'])
  })

  test("a drop inside a Scene Instance lands after it; a drop on the root row makes the root's first child", () => {
    let root = tree()
    moveNode(root, 'a', 'b', 'inside')
    expect(ids(root)).toEqual(['b', 'a', 'c'])
    root = tree()
    moveNode(root, 'a1', '__root__', 'inside')
    expect(ids(root)).toEqual(['a1', 'a', 'b', 'c'])
  })

  test('a drop on the node itself or inside its own subtree changes nothing', () => {
    const root = tree()
    const before = JSON.stringify(root)
    expect(moveNode(root, 'a', 'a1', 'inside')).toBeNull()
    expect(moveNode(root, 'a', 'a', 'after')).toBeNull()
    expect(JSON.stringify(root)).toBe(before)
  })

  test('ancestors of a node, outermost first, without the root', () => {
    const root = tree()
    expect(ancestorsOf(root, 'a1').map((n) => n.id)).toEqual(['a'])
    expect(ancestorsOf(root, 'c')).toEqual([])
  })
})

describe('converting a node into a sub-scene', () => {
  test('the new document holds a copy of the node at 0, 0 inside a bare root of its size', () => {
    const root = tree()
    const a = findNode(root, 'a')!
    a.x = 300
    a.y = 120
    const doc = subSceneDocumentFor(a, 'Panel')
    expect(doc).toMatchObject({ version: 1, name: 'Panel', description: '', refImage: { path: '' } })
    expect(doc.root).toMatchObject({ id: '__root__', name: 'Panel', type: 'container', x: 0, y: 0, w: 400, h: 300, props: { overflow: 'visible' } })
    expect(doc.root.children[0]).toMatchObject({ id: 'a', x: 0, y: 0, w: 400 })
    expect(a.x).toBe(300)
  })

  test('the node is replaced in place by an instance with its ID, name, box and transform but not its units', () => {
    const root = tree()
    const a = findNode(root, 'a')!
    Object.assign(a, { name: 'Panel', x: 10, y: 20, w: 30, h: 40, rotation: 15, scaleX: 2, opacity: 0.5, zIndex: 3, locked: true, visible: false, xUnit: '%', wUnit: '%' })
    const instance = replaceWithInstance(root, 'a', 'assets/scenes/Panel.zvsc')!
    expect(ids(root)).toEqual(['a', 'b', 'c'])
    expect(instance).toMatchObject({ id: 'a', type: 'scene', name: 'Panel', x: 10, y: 20, w: 30, h: 40, rotation: 15, scaleX: 2, opacity: 0.5, zIndex: 3, locked: true, visible: false })
    expect(instance.xUnit).toBeUndefined()
    expect(instance.wUnit).toBeUndefined()
    expect(instance.props.scenePath).toBe('assets/scenes/Panel.zvsc')
    expect(instance.children).toEqual([])
  })
})

describe('handlers in the inline script', () => {
  test.each([
    ['onPlay() {}', 'onPlay', true],
    ['state: {},\nonPlay(e) {},', 'onPlay', true],
    ['a: 1, onPlay: function () {}', 'onPlay', true],
    ['{ onPlay () {} }', 'onPlay', true],
    ['async onPlay() {}', 'onPlay', true],
    ['replay() {}', 'play', false],
    ['onPlayer() {}', 'onPlay', false],
    ['// onPlay() here', 'onPlay', false],
    ['', 'onPlay', false],
  ])('%j defines %s: %s', (script, name, expected) => {
    expect(isHandlerDefined(script, name)).toBe(expected)
  })

  test('adding appends an empty member after a blank line; the name is the leading word of the field', () => {
    expect(appendHandler('', 'onPlay')).toBe('onPlay(e) {\n  \n},')
    expect(appendHandler('state: {},\n\n', 'onPlay')).toBe('state: {},\n\nonPlay(e) {\n  \n},')
    expect(handlerName('selectSlot(2)')).toBe('selectSlot')
    expect(isHandlerDefined(appendHandler('x: 1,', 'go'), 'go')).toBe(true)
  })
})
