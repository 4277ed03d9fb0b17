import { describe, expect, test, vi } from 'vitest'
import * as THREE from 'three'
import {
  applyCameraNode,
  applyEnvironment,
  buildChildren,
  buildNode,
  createModelSource,
  findRenderCamera,
  LIMITS,
  migrateRoot,
} from './zv3dScene.js'

type Node = Record<string, unknown>
const node = (type: string, props: Node = {}, extra: Node = {}): Node => ({
  id: `${type}-1`,
  name: type,
  type,
  visible: true,
  x: 0,
  y: 0,
  z: 0,
  rotationX: 0,
  rotationY: 0,
  rotationZ: 0,
  scaleX: 1,
  scaleY: 1,
  scaleZ: 1,
  props,
  children: [],
  ...extra,
})
const hex = (c: THREE.Color) => `#${c.getHexString()}`
const only = (group: THREE.Object3D) => {
  expect(group.children).toHaveLength(1)
  return group.children[0] as THREE.Object3D & Record<string, any>
}

describe('node records become scene-graph objects', () => {
  const cases: [string, Node, (o: any) => void][] = [
    ['a cube with its size and material', node('mesh', { shape: 'cube', width: 2, height: 3, depth: 4, color: '#ff0000', roughness: 0.2, metalness: 0.5, wireframe: true }), (m) => {
      expect(m).toBeInstanceOf(THREE.Mesh)
      expect(m.geometry).toBeInstanceOf(THREE.BoxGeometry)
      expect(m.geometry.parameters).toMatchObject({ width: 2, height: 3, depth: 4 })
      expect(m.material).toBeInstanceOf(THREE.MeshStandardMaterial)
      expect(hex(m.material.color)).toBe('#ff0000')
      expect(m.material).toMatchObject({ roughness: 0.2, metalness: 0.5, wireframe: true })
      expect([m.castShadow, m.receiveShadow]).toEqual([true, true])
    }],
    ['a mesh without props: the default cube and material', node('mesh', {}), (m) => {
      expect(m.geometry.parameters).toMatchObject({ width: 1, height: 1, depth: 1 })
      expect(hex(m.material.color)).toBe('#7c6ff7')
      expect(m.material).toMatchObject({ roughness: 0.7, metalness: 0, wireframe: false })
    }],
    ['a sphere', node('mesh', { shape: 'sphere', radius: 2, widthSegments: 8, heightSegments: 6 }), (m) => {
      expect(m.geometry).toBeInstanceOf(THREE.SphereGeometry)
      expect(m.geometry.parameters).toMatchObject({ radius: 2, widthSegments: 8, heightSegments: 6 })
    }],
    ['a plane', node('mesh', { shape: 'plane', width: 5, height: 2 }), (m) => {
      expect(m.geometry).toBeInstanceOf(THREE.PlaneGeometry)
      expect(m.geometry.parameters).toMatchObject({ width: 5, height: 2 })
    }],
    ['a cylinder', node('mesh', { shape: 'cylinder', radiusTop: 0.2, radiusBottom: 1, height: 3, radialSegments: 12 }), (m) => {
      expect(m.geometry).toBeInstanceOf(THREE.CylinderGeometry)
      expect(m.geometry.parameters).toMatchObject({ radiusTop: 0.2, radiusBottom: 1, height: 3, radialSegments: 12 })
    }],
    ['an unknown shape: a unit box', node('mesh', { shape: 'teapot', width: 9 }), (m) => {
      expect(m.geometry.parameters).toMatchObject({ width: 1, height: 1, depth: 1 })
    }],
    ['shadow flags switched off', node('mesh', { castShadow: false, receiveShadow: false }), (m) => {
      expect([m.castShadow, m.receiveShadow]).toEqual([false, false])
    }],
    ['hostile geometry values are bounded', node('mesh', { shape: 'sphere', radius: -4, widthSegments: 1e9, heightSegments: 'x' }), (m) => {
      expect(m.geometry.parameters).toMatchObject({ radius: 0, widthSegments: LIMITS.segments, heightSegments: 16 })
    }],
    ['a point light', node('light_point', { color: '#00ff00', intensity: 3, distance: 10, decay: 1, castShadow: true }), (l) => {
      expect(l).toBeInstanceOf(THREE.PointLight)
      expect(hex(l.color)).toBe('#00ff00')
      expect(l).toMatchObject({ intensity: 3, distance: 10, decay: 1, castShadow: true })
      expect(l.shadow.mapSize.toArray()).toEqual([1024, 1024])
    }],
    ['a point light with defaults', node('light_point', {}), (l) => {
      expect(hex(l.color)).toBe('#ffffff')
      expect(l).toMatchObject({ intensity: 1, distance: 0, decay: 2, castShadow: false })
    }],
    ['a directional light with its shadow camera', node('light_directional', { intensity: 2, color: 'red' }), (l) => {
      expect(l).toBeInstanceOf(THREE.DirectionalLight)
      expect(hex(l.color)).toBe('#ff0000')
      expect(l.intensity).toBe(2)
      expect(l.castShadow).toBe(false)
      expect(l.shadow.mapSize.toArray()).toEqual([1024, 1024])
      expect(l.shadow.camera).toMatchObject({ left: -15, right: 15, top: 15, bottom: -15, near: 0.5, far: 50 })
    }],
    ['an unreadable colour keeps the default', node('light_directional', { color: 'url(javascript:1)' }), (l) => {
      expect(hex(l.color)).toBe('#ffffff')
    }],
  ]
  test.each(cases)('%s', (_label, record, check) => {
    const group = buildNode(record)
    expect(group).toBeInstanceOf(THREE.Group)
    expect(group.userData.zv3dNodeId).toBe(record.id)
    check(only(group))
  })

  test.each([['group'], ['camera'], ['light_spot'], ['mesh-with-empty-model']])('%s makes an empty group', (type) => {
    const record = type === 'mesh-with-empty-model' ? node('mesh', { shape: 'model', modelPath: '' }) : node(type)
    const loads: Promise<void>[] = []
    expect(buildNode(record, { loads, models: { load: vi.fn() } }).children).toEqual([])
    expect(loads).toEqual([])
  })

  test('the group carries the transform (degrees, XYZ order), visibility and children', () => {
    const group = buildNode(
      node('group', {}, {
        x: 1, y: 2, z: 3, rotationX: 90, rotationY: 45, rotationZ: -30, scaleX: 2, scaleY: 0.5, scaleZ: 3, visible: false,
        children: [node('mesh', {}, { id: 'inner', x: 4 })],
      }),
    )
    expect(group.position.toArray()).toEqual([1, 2, 3])
    expect(group.rotation.order).toBe('XYZ')
    expect(group.rotation.x).toBeCloseTo(Math.PI / 2)
    expect(group.rotation.y).toBeCloseTo(Math.PI / 4)
    expect(group.rotation.z).toBeCloseTo(-Math.PI / 6)
    expect(group.scale.toArray()).toEqual([2, 0.5, 3])
    expect(group.visible).toBe(false)
    const child = only(group)
    expect(child.userData.zv3dNodeId).toBe('inner')
    expect(child.position.x).toBe(4)
    expect(only(child)).toBeInstanceOf(THREE.Mesh)
  })

  test('broken records give empty groups and a tree deeper than the limit is cut', () => {
    let deep: Node = node('group')
    for (let i = 0; i < LIMITS.depth + 10; i++) deep = node('group', {}, { children: [deep] })
    const scene = new THREE.Scene()
    buildChildren({ children: [null, 'x', { type: 'mesh', x: 'far', props: 7, children: 'none' }, deep] }, scene)
    expect(scene.children).toHaveLength(4)
    expect(scene.children[2].position.x).toBe(0)
    let depth = 0
    scene.children[3].traverse((o) => (depth = Math.max(depth, o.userData.depth = (o.parent?.userData.depth ?? 0) + 1)))
    expect(depth).toBeLessThanOrEqual(LIMITS.depth + 1)
  })
})

describe('environment', () => {
  test.each([
    ['solid', { backgroundColor: '#102030' }, (s: THREE.Scene) => {
      expect(hex(s.background as THREE.Color)).toBe('#102030')
      expect(s.fog).toBeNull()
    }],
    ['transparent', { clearFlag: 'transparent' }, (s: THREE.Scene) => expect(s.background).toBeNull()],
    ['linear fog', { fogEnabled: true, fogColor: '#ffffff', fogNear: 2, fogFar: 20 }, (s: THREE.Scene) => {
      expect(s.fog).toBeInstanceOf(THREE.Fog)
      expect(s.fog).toMatchObject({ near: 2, far: 20 })
      expect(hex(s.fog!.color)).toBe('#ffffff')
    }],
    ['exponential fog with the default density', { fogEnabled: true, fogType: 'exponential' }, (s: THREE.Scene) => {
      expect(s.fog).toBeInstanceOf(THREE.FogExp2)
      expect((s.fog as THREE.FogExp2).density).toBe(0.05)
      expect(hex(s.fog!.color)).toBe('#1a1a1a')
    }],
  ])('%s', (_label, props, check) => {
    const scene = new THREE.Scene()
    const ambient = new THREE.AmbientLight()
    const clears: number[] = []
    applyEnvironment(scene, ambient, props, { setClearColor: (_c: unknown, a: number) => clears.push(a) })
    check(scene)
    expect(clears).toEqual([props.clearFlag === 'transparent' ? 0 : 1])
  })

  test('the older ambient-light nodes are folded into the root and taken out of the tree', () => {
    const root = {
      id: '__root__',
      type: 'group',
      props: { backgroundColor: '#000000' },
      children: [
        node('light_ambient', { color: '#ff8800', intensity: 0.25 }),
        node('group', {}, { children: [node('light_ambient', { color: '#0000ff', intensity: 9 }), node('mesh')] }),
      ],
    }
    const migrated = migrateRoot(root)
    expect(migrated.props).toMatchObject({ ambientColor: '#ff8800', ambientIntensity: 0.25, backgroundColor: '#000000', fogFar: 50 })
    expect(migrated.children.map((c: Node) => c.type)).toEqual(['group'])
    expect(migrated.children[0].children.map((c: Node) => c.type)).toEqual(['mesh'])
    expect(root.children).toHaveLength(2) // the document itself is left alone
    const ambient = new THREE.AmbientLight()
    applyEnvironment(new THREE.Scene(), ambient, migrated.props)
    expect(hex(ambient.color)).toBe('#ff8800')
    expect(ambient.intensity).toBe(0.25)
  })
})

describe('the render camera', () => {
  const cam = (id: string, props: Node, extra: Node = {}) => node('camera', props, { id, ...extra })
  test('the first camera marked default wins, else the first camera, else none', () => {
    const two = { children: [cam('a', { fov: 30 }), node('group', {}, { children: [cam('b', { isDefault: true, fov: 70 })] })] }
    expect(findRenderCamera(two)!.node.id).toBe('b')
    expect(findRenderCamera({ children: [node('mesh'), cam('a', {}), cam('c', {})] })!.node.id).toBe('a')
    expect(findRenderCamera({ children: [node('mesh')] })).toBeNull()
  })

  test('the camera takes its props and its place under its parents', () => {
    const found = findRenderCamera({
      children: [node('group', {}, { x: 10, rotationY: 90, children: [cam('a', { fov: 35, near: 0.5, far: 80 }, { z: 2 })] })],
    })!
    const camera = new THREE.PerspectiveCamera()
    applyCameraNode(camera, found)
    expect(camera).toMatchObject({ fov: 35, near: 0.5, far: 80 })
    // z 2 inside a group turned a quarter about Y lands at x + 2
    expect(camera.position.x).toBeCloseTo(12)
    expect(camera.position.z).toBeCloseTo(0)
  })
})

describe('models', () => {
  test('one load per URL, a copy per use; a failure logs and shows a placeholder; late loads after disposal add nothing', async () => {
    const model = new THREE.Group()
    model.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial()))
    const loadUrl = vi.fn(async (url: string) => {
      if (url.includes('broken')) throw new Error('bad glTF')
      return model
    })
    const models = createModelSource({ resolveUrl: async (p: string) => `assets/models/${p.split('/').pop()}`, loadUrl })
    const errors: string[] = []
    let live = true
    const scene = new THREE.Scene()
    const loads = buildChildren(
      {
        children: [
          node('mesh', { shape: 'model', modelPath: 'assets/models/Tree.glb', castShadow: false }, { id: 'one' }),
          node('mesh', { shape: 'model', modelPath: 'other/Tree.glb' }, { id: 'two' }),
          node('mesh', { shape: 'model', modelPath: 'assets/models/broken.glb' }, { id: 'three' }),
        ],
      },
      scene,
      { models, isLive: () => live, onModelError: (path: string) => errors.push(path) },
    )
    await Promise.all(loads)
    expect(loadUrl).toHaveBeenCalledTimes(2)
    const [one, two, three] = scene.children
    const copy = only(one)
    expect(copy).not.toBe(model)
    expect(only(two)).not.toBe(copy)
    expect((copy.children[0] as THREE.Mesh).castShadow).toBe(false)
    expect(errors).toEqual(['assets/models/broken.glb'])
    expect(only(three).userData.zv3dPlaceholder).toBe(true)

    live = false
    const late = new THREE.Scene()
    await Promise.all(buildChildren({ children: [node('mesh', { shape: 'model', modelPath: 'x/Tree.glb' })] }, late, { models, isLive: () => live }))
    expect(late.children[0].children).toEqual([])
  })
})
