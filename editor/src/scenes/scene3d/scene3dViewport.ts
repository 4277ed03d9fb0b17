// The 3D scene editor's viewport: the scene built by the game's construction module, seen through an
// orbit camera, with a grid, axes, helpers for lights and cameras, click selection and a transform
// gizmo. three.js and its add-ons are loaded when the first viewport opens.

import type { Scene3DNode, TransformMode } from './scene3dTypes'

export interface ViewportCallbacks {
  /** A click picked a node (the root when nothing was hit). */
  select(id: string): void
  /** The gizmo moved an object; position, rotation (radians) and scale as the object now has them. */
  transformed(id: string, position: Vec3, rotation: Vec3, scale: Vec3): void
  /** A gizmo drag ended (one history step). */
  dragEnded(): void
  resolveModelUrl(path: string): Promise<string | null>
  warn(message: string): void
}

export interface Vec3 {
  x: number
  y: number
  z: number
}

export interface Scene3DViewport {
  build(root: Scene3DNode): void
  setSelected(id: string): void
  setMode(mode: TransformMode): void
  fit(): void
  /** Shows the view through a camera node in the viewport's corner (null: none). */
  setPreviewCamera(id: string | null): void
  isDragging(): boolean
  dispose(): void
}

const CLICK_SLOP_PX = 4

export async function createViewport(host: HTMLElement, cb: ViewportCallbacks): Promise<Scene3DViewport> {
  const THREE = await import('three')
  const { OrbitControls } = await import('three/addons/controls/OrbitControls.js')
  const { TransformControls } = await import('three/addons/controls/TransformControls.js')
  const { GLTFLoader } = await import('three/addons/loaders/GLTFLoader.js')
  const shared = await import('@runtime/managers/zv3dScene.js')

  const canvas = document.createElement('canvas')
  canvas.className = 's3d-canvas'
  canvas.dataset.test = 'scene3d-viewport-canvas'
  host.appendChild(canvas)
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true })
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2))
  renderer.shadowMap.enabled = true
  renderer.shadowMap.type = THREE.PCFSoftShadowMap

  const scene = new THREE.Scene()
  const ambient = new THREE.AmbientLight(0x404040, 1)
  scene.add(ambient)
  const grid = new THREE.GridHelper(20, 20, 0x555555, 0x333333)
  const axes = new THREE.AxesHelper(2)
  scene.add(grid, axes)
  const content = new THREE.Group()
  scene.add(content)
  const helpers = new THREE.Group()
  scene.add(helpers)

  const camera = new THREE.PerspectiveCamera(50, 1, 0.1, 2000)
  const orbit = new OrbitControls(camera, canvas)
  orbit.enableDamping = true
  orbit.dampingFactor = 0.08
  const gizmo = new TransformControls(camera, canvas)
  const gizmoHelper = gizmo.getHelper()
  scene.add(gizmoHelper)

  const loader = new GLTFLoader()
  let models = shared.createModelSource({ resolveUrl: (p: string) => cb.resolveModelUrl(p), loadUrl: (url: string) => loader.loadAsync(url).then((g) => g.scene) })
  let selected = '__root__'
  let dragging = false
  let gizmoJustDragged = false
  let disposed = false
  let builds = 0
  const objects = new Map<string, import('three').Object3D>()
  const nodeCameras = new Map<string, import('three').PerspectiveCamera>()
  let previewId: string | null = null

  function fit() {
    camera.position.set(6, 5, 8)
    orbit.target.set(0, 0, 0)
    camera.lookAt(0, 0, 0)
    orbit.update()
  }
  fit()

  function attach() {
    const object = selected === '__root__' ? null : objects.get(selected)
    if (object) gizmo.attach(object)
    else gizmo.detach()
  }

  function build(root: Scene3DNode) {
    if (disposed || dragging) return
    const build = ++builds
    shared.disposeObject(content)
    content.clear()
    for (const h of helpers.children as { dispose?: () => void }[]) h.dispose?.()
    helpers.clear()
    objects.clear()
    nodeCameras.clear()
    const doc = shared.migrateRoot(root)
    shared.applyEnvironment(scene, ambient, doc.props, renderer)
    shared.buildChildren(doc, content, {
      models,
      isLive: () => !disposed && build === builds,
      onModelError: (path: string) => cb.warn(`Failed to load model "${path}"`),
    })
    content.traverse((o) => {
      const id = o.userData.zv3dNodeId as string | undefined
      if (!id) return
      objects.set(id, o)
      if (o.userData.zv3dType === 'camera') {
        const node = findById(root, id)
        const p = (node?.props ?? {}) as Record<string, unknown>
        const fov = Math.min(179, Math.max(1, Number(p.fov) || 50))
        const near = Math.max(0.001, Number(p.near) || 0.1)
        const far = Math.max(near * 1.001, Number(p.far) || 1000)
        const view = new THREE.PerspectiveCamera(fov, 16 / 9, near, far)
        o.add(view)
        nodeCameras.set(id, view)
        // The helper shows the frustum only a short way out, or a far plane of 1000 fills the view.
        const shown = new THREE.PerspectiveCamera(fov, 16 / 9, near, Math.min(far, 20))
        o.add(shown)
        helpers.add(new THREE.CameraHelper(shown))
      }
      for (const child of o.children) {
        if ((child as import('three').PointLight).isPointLight) helpers.add(new THREE.PointLightHelper(child as import('three').PointLight, 0.3))
        if ((child as import('three').DirectionalLight).isDirectionalLight) helpers.add(new THREE.DirectionalLightHelper(child as import('three').DirectionalLight, 0.5))
      }
    })
    attach()
  }

  function findById(node: Scene3DNode, id: string): Scene3DNode | null {
    if (node.id === id) return node
    for (const c of node.children) {
      const f = findById(c, id)
      if (f) return f
    }
    return null
  }

  gizmo.addEventListener('dragging-changed', (e) => {
    dragging = (e as unknown as { value: boolean }).value
    orbit.enabled = !dragging
    if (dragging) gizmoJustDragged = true
    else cb.dragEnded()
  })
  gizmo.addEventListener('objectChange', () => {
    const o = gizmo.object
    const id = o?.userData.zv3dNodeId as string | undefined
    if (!o || !id) return
    cb.transformed(id, o.position, o.rotation, o.scale)
  })

  // A click (the pointer moved at most a few pixels, not the end of a gizmo drag) selects.
  let down: { x: number; y: number } | null = null
  const raycaster = new THREE.Raycaster()
  raycaster.params.Line = { threshold: 0.08 }
  function onDown(e: PointerEvent) {
    down = { x: e.clientX, y: e.clientY }
    gizmoJustDragged = false
  }
  function onUp(e: PointerEvent) {
    const start = down
    down = null
    if (!start || gizmoJustDragged || Math.hypot(e.clientX - start.x, e.clientY - start.y) > CLICK_SLOP_PX) return
    const rect = canvas.getBoundingClientRect()
    const pointer = new THREE.Vector2(((e.clientX - rect.left) / rect.width) * 2 - 1, -((e.clientY - rect.top) / rect.height) * 2 + 1)
    raycaster.setFromCamera(pointer, camera)
    for (const hit of raycaster.intersectObjects(content.children, true)) {
      let o: import('three').Object3D | null = hit.object
      while (o && !o.userData.zv3dNodeId) o = o.parent
      if (o && o.visible) {
        cb.select(o.userData.zv3dNodeId as string)
        return
      }
    }
    cb.select('__root__')
  }
  canvas.addEventListener('pointerdown', onDown)
  canvas.addEventListener('pointerup', onUp)

  function resize() {
    const w = Math.max(1, host.clientWidth)
    const h = Math.max(1, host.clientHeight)
    renderer.setSize(w, h, false)
    camera.aspect = w / h
    camera.updateProjectionMatrix()
  }
  const observer = new ResizeObserver(resize)
  observer.observe(host)
  resize()

  // The camera preview: the scene through a camera node, in the lower right quarter, without the
  // editing aids (grid, axes, helpers, gizmo).
  const aids = [grid, axes, helpers, gizmoHelper]
  function renderPreview() {
    const view = previewId ? nodeCameras.get(previewId) : undefined
    if (!view) return
    const size = renderer.getSize(new THREE.Vector2())
    const w = Math.max(1, Math.round(size.x / 3))
    const h = Math.max(1, Math.round((w * 9) / 16))
    const x = size.x - w - 12
    const y = 12
    view.aspect = w / h
    view.updateProjectionMatrix()
    const shown = aids.map((a) => a.visible)
    for (const a of aids) a.visible = false
    renderer.setScissorTest(true)
    renderer.setScissor(x, y, w, h)
    renderer.setViewport(x, y, w, h)
    renderer.render(scene, view)
    renderer.setScissorTest(false)
    renderer.setViewport(0, 0, size.x, size.y)
    aids.forEach((a, i) => (a.visible = shown[i]))
  }

  let frame = 0
  const tick = () => {
    frame = 0
    if (disposed) return
    orbit.update()
    renderer.render(scene, camera)
    renderPreview()
    frame = requestAnimationFrame(tick)
  }
  frame = requestAnimationFrame(tick)

  // A lost graphics context comes back empty: build the scene again once it is restored.
  let lastRoot: Scene3DNode | null = null
  canvas.addEventListener('webglcontextrestored', () => {
    if (lastRoot) build(lastRoot)
  })

  return {
    build(root) {
      lastRoot = root
      build(root)
    },
    setSelected(id) {
      selected = id
      attach()
    },
    setMode(mode) {
      gizmo.setMode(mode)
    },
    fit,
    setPreviewCamera(id) {
      previewId = id
    },
    isDragging: () => dragging,
    dispose() {
      disposed = true
      if (frame) cancelAnimationFrame(frame)
      observer.disconnect()
      canvas.removeEventListener('pointerdown', onDown)
      canvas.removeEventListener('pointerup', onUp)
      gizmo.detach()
      gizmo.dispose()
      orbit.dispose()
      shared.disposeObject(content)
      models = null as never
      renderer.dispose()
      renderer.forceContextLoss()
      canvas.remove()
    },
  }
}
