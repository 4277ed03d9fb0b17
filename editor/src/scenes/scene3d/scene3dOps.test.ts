import { describe, expect, it } from 'vitest'
import { newScene3DText } from '@/project/newFiles'
import {
  addNode3d,
  deleteNode3d,
  duplicateNode3d,
  findNode3d,
  moveNode3d,
  dropPlaceAt,
  readScene3dDocument,
  Scene3DHistory,
  setTransformFrom3d,
  typePropDefaults,
  writeScene3dDocument,
  type Scene3DDocument,
} from './scene3dOps'
import { environmentDefaults } from './scene3dTypes'
import { ENVIRONMENT_DEFAULTS, NODE_PROP_DEFAULTS } from '@runtime/managers/zv3dDefaults.js'

function read(text: string): Scene3DDocument {
  const r = readScene3dDocument(text)
  if (!r.ok) throw new Error(r.error)
  return r.doc
}

describe('reading and writing .zv3d files', () => {
  it('a new file holds the root and the directional light at 3, 5, 2, and survives a round trip unchanged', () => {
    const text = newScene3DText('World.zv3d')
    const doc = read(text)
    expect(doc.root.children.map((c) => [c.id, c.name, c.type, c.x, c.y, c.z])).toEqual([['lgh-directional0000', 'Directional Light', 'light_directional', 3, 5, 2]])
    expect(doc.root.children[0].props).toEqual({ color: '#ffffff', intensity: 1, castShadow: false })
    expect([doc.name, doc.root.name]).toEqual(['World', 'World'])
    expect(writeScene3dDocument(doc)).toBe(text)
  })

  it('fills what a file leaves out: fog defaults on the root, field and type defaults on nodes', () => {
    const doc = read(JSON.stringify({ root: { props: { backgroundColor: '#ff0000' }, children: [{ id: 'mes-a', type: 'mesh', props: { shape: 'sphere' } }] } }))
    expect(doc.root.props).toEqual({ ...environmentDefaults(), backgroundColor: '#ff0000' })
    const mesh = doc.root.children[0]
    expect([mesh.visible, mesh.scaleX, mesh.rotationY, mesh.props.shape, mesh.props.radius, mesh.props.width]).toEqual([true, 1, 0, 'sphere', 0.5, 1])
    expect([doc.version, doc.description]).toEqual([1, ''])
  })

  it('takes an older ambient-light node into the root and drops it from the tree', () => {
    const doc = read(JSON.stringify({ root: { children: [{ id: 'amb', type: 'light_ambient', props: { color: '#ffeedd', intensity: 3 } }, { id: 'grp', type: 'group' }] } }))
    expect(doc.root.children.map((c) => c.id)).toEqual(['grp'])
    expect([doc.root.props.ambientColor, doc.root.props.ambientIntensity]).toEqual(['#ffeedd', 3])
  })

  it.each([
    ['not JSON', '{ root: '],
    ['an array', '[]'],
    ['a root that is not an object', '{"root": 5}'],
  ])('refuses a file that is %s (it must never open as an empty scene)', (_what, text) => {
    expect(readScene3dDocument(text).ok).toBe(false)
  })
})

describe('editing the tree', () => {
  const fresh = () => read(newScene3DText('Edit.zv3d')).root

  it('adds at the origin as the last child with a unique name; deletes a subtree but never the root', () => {
    const root = fresh()
    const group = addNode3d(root, '__root__', 'group')!
    const mesh = addNode3d(root, group.id, 'mesh')!
    expect(root.children.map((c) => c.type)).toEqual(['light_directional', 'group'])
    expect([mesh.id.startsWith('mes-'), mesh.x, mesh.props.shape, mesh.props.color]).toEqual([true, 0, 'cube', '#7c6ff7'])
    expect(addNode3d(root, 'nowhere', 'mesh')).toBeNull()
    expect(deleteNode3d(root, '__root__')).toBe(false)
    expect(deleteNode3d(root, group.id)).toBe(true)
    expect(findNode3d(root, mesh.id)).toBeNull()
  })

  it("gives each new node and document its own copy of the game's defaults, which edits never reach", () => {
    const root = fresh()
    const first = addNode3d(root, '__root__', 'mesh')!
    first.props.color = '#000000'
    root.props.fogFar = 5
    expect(addNode3d(root, '__root__', 'mesh')!.props).toEqual(NODE_PROP_DEFAULTS.mesh)
    expect(fresh().props).toEqual({ ...ENVIRONMENT_DEFAULTS })
    expect([NODE_PROP_DEFAULTS.mesh.color, ENVIRONMENT_DEFAULTS.fogFar]).toEqual(['#7c6ff7', 50])
    // a type named like an Object member has no defaults rather than the member
    expect([typePropDefaults('group'), typePropDefaults('toString'), typePropDefaults('light_ambient')]).toEqual([{}, {}, {}])
  })

  it('duplicates with new IDs throughout, names kept, moved by 0.5 on x, right after the source', () => {
    const root = fresh()
    const group = addNode3d(root, '__root__', 'group')!
    group.x = 2
    const child = addNode3d(root, group.id, 'camera')!
    addNode3d(root, '__root__', 'mesh')
    const copy = duplicateNode3d(root, group.id)!
    expect(root.children.map((c) => c.id)).toEqual([root.children[0].id, group.id, copy.id, root.children[3].id])
    expect([copy.name, copy.x, copy.children[0].name]).toEqual([group.name, 2.5, child.name])
    expect(copy.id).not.toBe(group.id)
    expect(copy.children[0].id).not.toBe(child.id)
    expect(duplicateNode3d(root, '__root__')).toBeNull()
  })

  it('moves nodes before, inside (as first child) and after a target, never into their own subtree', () => {
    const root = fresh()
    const light = root.children[0]
    const a = addNode3d(root, '__root__', 'group')!
    const b = addNode3d(root, a.id, 'mesh')!
    const c = addNode3d(root, '__root__', 'camera')!
    const order = () => JSON.stringify(root, ['id', 'children'])
    expect(moveNode3d(root, c.id, light.id, 'before')).toBe(true)
    expect(root.children.map((n) => n.id)).toEqual([c.id, light.id, a.id])
    expect(moveNode3d(root, light.id, a.id, 'inside')).toBe(true)
    expect(a.children.map((n) => n.id)).toEqual([light.id, b.id])
    expect(moveNode3d(root, b.id, c.id, 'after')).toBe(true)
    expect(root.children.map((n) => n.id)).toEqual([c.id, b.id, a.id])
    const before = order()
    expect(moveNode3d(root, a.id, light.id, 'inside')).toBe(false)
    expect(moveNode3d(root, a.id, a.id, 'after')).toBe(false)
    expect(moveNode3d(root, '__root__', a.id, 'inside')).toBe(false)
    expect(order()).toBe(before)
    expect(moveNode3d(root, light.id, '__root__', 'before')).toBe(true)
    expect(root.children[0].id).toBe(light.id)
  })

  it.each([
    [0, 'before'],
    [7, 'before'],
    [8, 'inside'],
    [20, 'inside'],
    [21, 'after'],
  ] as const)('a drop %d px into a 28 px row lands %s', (y, place) => {
    expect(dropPlaceAt(y, 28)).toBe(place)
  })

  it('stores a gizmo rotation of a quarter turn about Y as 90 degrees', () => {
    const root = fresh()
    const node = root.children[0]
    setTransformFrom3d(node, { x: 1, y: 2, z: 3 }, { x: 0, y: Math.PI / 2, z: 0 }, { x: 2, y: 2, z: 2 })
    expect([node.x, node.y, node.z, node.rotationX, node.rotationY, node.scaleZ]).toEqual([1, 2, 3, 0, 90, 2])
  })

  it('undoes and redoes whole-tree snapshots, and a new change after undo drops the redo branch', () => {
    const root = fresh()
    const history = new Scene3DHistory()
    history.reset(root)
    root.children[0].x = 10
    history.record(root)
    root.children[0].x = 20
    history.record(root)
    expect(history.undo()!.children[0].x).toBe(10)
    expect(history.undo()!.children[0].x).toBe(3)
    expect(history.undo()).toBeNull()
    expect(history.redo()!.children[0].x).toBe(10)
    const branched = history.redo()!
    branched.children[0].x = 99
    history.undo()
    history.record(branched)
    expect(history.redo()).toBeNull()
  })
})
