import { defineComponent, h, inject, onBeforeUnmount, ref, watch, type PropType, type VNode } from 'vue'
import { ParticleEngine } from '@runtime/particleEngine.js'
import type { SceneNode } from '../../sceneTypes'
import { childrenOf } from '../../sceneTree'
import { isNineSlice, isTiled, transformParts } from '../../compiler/nodeCss'
import { elementTag } from '../../compiler/renderNode'
import { cssNumber, cssUnit } from '../../compiler/cssText'
import { playingClassName } from '../../animation/animatorLayers'
import { nodeBoxClass, stateClassName } from '../previewStyles'
import { typeColour } from '../typeColours'
import { CANVAS_CONTEXT } from './canvasContext'
import { mountScene3dPreview, mountSpinePreview, readScene3dRoot, readSkeletonAnimationNames, type LivePreview, type SpinePreview } from './livePreviews'

// One node on the canvas, drawn with the element the compiled scene uses for it, inside the wrapper
// layers the compiled scene puts around it, with its children inside. Geometry is written inline so
// that dragging is immediate; everything else comes from the canvas's style sheet.

const fileName = (path: unknown) => (typeof path === 'string' ? (path.split('/').pop() ?? path) : '')

/** The inline geometry of a node's box (also written straight to the element while a drag lasts). */
export function boxStyle(node: SceneNode, laidOut: boolean): Record<string, string> {
  const s: Record<string, string> = {}
  if (laidOut) {
    s.position = 'relative'
    s.flexShrink = '0'
  } else {
    s.position = 'absolute'
    s.left = `${cssNumber(node.x, 0)}${cssUnit(node.xUnit)}`
    s.top = `${cssNumber(node.y, 0)}${cssUnit(node.yUnit)}`
  }
  s.width = `${cssNumber(node.w, 0)}${cssUnit(node.wUnit)}`
  s.height = `${cssNumber(node.h, 0)}${cssUnit(node.hUnit)}`
  const opacity = cssNumber(node.opacity, 1)
  if (opacity < 1) s.opacity = String(opacity)
  const z = cssNumber(node.zIndex, 0)
  if (z !== 0) s.zIndex = String(z)
  const parts = transformParts(node)
  if (node.type === 'image' && elementTag(node) === 'img') {
    if (node.props.flipH) parts.push('scaleX(-1)')
    if (node.props.flipV) parts.push('scaleY(-1)')
  }
  if (parts.length) s.transform = parts.join(' ')
  if (node.userSelect !== false) s.userSelect = 'none'
  if (node.visible === false) s.opacity = '0 !important'
  return s
}

function placeholder(text: string, colour: string, extra = ''): VNode {
  return h('div', { class: ['se-placeholder', extra], style: { '--se-type': colour } }, text)
}

export const CanvasNode = defineComponent({
  name: 'CanvasNode',
  props: {
    node: { type: Object as PropType<SceneNode>, required: true },
    laidOut: { type: Boolean, default: false },
    readonly: { type: Boolean, default: false },
    trail: { type: Array as PropType<string[]>, default: () => [] },
  },
  setup(props) {
    const ctx = inject(CANVAS_CONTEXT)!
    const box = ref<Element | null>(null)
    let registeredId: string | null = null

    function setBox(el: unknown) {
      const element = (el as Element | null) ?? null
      box.value = element
      if (props.readonly) return
      if (registeredId && registeredId !== props.node.id) ctx.register(registeredId, null)
      registeredId = element ? props.node.id : null
      ctx.register(props.node.id, element)
    }
    onBeforeUnmount(() => {
      if (registeredId) ctx.register(registeredId, null)
      stopParticles()
      stop3d()
      stopSpine()
      if (!props.readonly && props.node.type === 'spine') ctx.reportSpineAnimations(props.node.id, null)
    })

    // "Restart animations": every CSS animation in the node's box starts again.
    watch(
      () => ctx.restartCount(props.node.id),
      () => {
        const el = box.value as (Element & { getAnimations?: (o?: { subtree: boolean }) => Animation[] }) | null
        for (const a of el?.getAnimations?.({ subtree: true }) ?? []) {
          a.cancel()
          a.play()
        }
      },
    )

    // Particles run live with the game's own simulation; any change of a setting starts them afresh.
    let engine: { stop(): void } | null = null
    function stopParticles() {
      engine?.stop()
      engine = null
    }
    watch(
      () => (props.node.type === 'particles' ? [box.value, JSON.stringify(props.node.props), ctx.urlOf(props.node.props.sprite)] : null),
      (key) => {
        stopParticles()
        const canvas = key && (box.value as HTMLCanvasElement | null)
        if (!canvas || typeof canvas.getContext !== 'function') return
        const context = canvas.getContext('2d')
        if (!context) return
        engine = new ParticleEngine(context, { ...props.node.props, autoplay: true, sprite: ctx.urlOf(props.node.props.sprite) ?? '' })
      },
      { flush: 'post' },
    )

    const warn = (message: string) => console.warn(message)

    // A 3D view: the file is read when its path changes; the canvas is drawn by the game's 3D player
    // once the file has been read, and only a changed path or document starts it afresh.
    const scene3dDoc = ref<Record<string, unknown> | 'loading' | 'missing' | null>(null)
    let view3d: LivePreview | null = null
    let view3dRun = 0
    function stop3d() {
      view3dRun++
      view3d?.dispose()
      view3d = null
    }
    watch(
      () => (props.node.type === 'scene3d' ? String(props.node.props.scene3dPath ?? '') : null),
      async (path) => {
        if (!path) {
          scene3dDoc.value = null
          return
        }
        scene3dDoc.value = 'loading'
        const b = ctx.backend()
        const root = b ? await readScene3dRoot(b, path).catch(() => null) : null
        if (path === props.node.props.scene3dPath) scene3dDoc.value = root ?? 'missing'
      },
      { immediate: true },
    )
    watch(
      () => [box.value, scene3dDoc.value] as const,
      async ([el, doc]) => {
        stop3d()
        const run = view3dRun
        const b = ctx.backend()
        if (!b || !doc || typeof doc !== 'object' || !(el instanceof HTMLCanvasElement)) return
        const started = await mountScene3dPreview(el, doc, b, warn).catch((error: unknown) => {
          warn(String(error))
          return null
        })
        if (run !== view3dRun) started?.dispose()
        else view3d = started
      },
      { flush: 'post' },
    )

    // A Spine character: the vendor's player in a host element of its own, inside the node's box.
    const spineHost = ref<HTMLElement | null>(null)
    const spineStatus = ref<'none' | 'loading' | 'missing' | 'live'>('none')
    let spineView: SpinePreview | null = null
    let spineRun = 0
    function stopSpine() {
      spineRun++
      spineView?.dispose()
      spineView = null
    }
    watch(
      () => {
        if (props.node.type !== 'spine') return null
        const p = props.node.props
        const text = (v: unknown) => (typeof v === 'string' ? v : '')
        return { host: spineHost.value, skeletonPath: text(p.spineSkeletonPath), atlasPath: text(p.spineAtlasPath), animation: text(p.animation), loop: p.loop !== false, backgroundColor: text(p.backgroundColor) }
      },
      async (key, old) => {
        const samePaths = !!key && !!old && key.skeletonPath === old.skeletonPath && key.atlasPath === old.atlasPath
        stopSpine()
        const run = spineRun
        const b = ctx.backend()
        if (!key || !key.skeletonPath || !key.atlasPath || !b) {
          spineStatus.value = 'none'
          if (!props.readonly && props.node.type === 'spine') ctx.reportSpineAnimations(props.node.id, null)
          return
        }
        if (!samePaths) spineStatus.value = 'loading'
        let named = samePaths
        if (!props.readonly && !samePaths) {
          const names = await readSkeletonAnimationNames(b, key.skeletonPath).catch(() => [])
          if (run !== spineRun) return
          ctx.reportSpineAnimations(props.node.id, names)
          named = names.length > 0
        }
        if (!key.host) return
        const started = await mountSpinePreview(key.host, key, b, warn)
        if (run !== spineRun) {
          started?.dispose()
          return
        }
        spineView = started
        spineStatus.value = started ? 'live' : 'missing'
        // A binary skeleton's names are known only to the player, once it has loaded the file.
        if (started && !named && !props.readonly) {
          for (let i = 0; i < 50 && run === spineRun; i++) {
            const names = started.animationNames()
            if (names.length) {
              ctx.reportSpineAnimations(props.node.id, names)
              break
            }
            await new Promise((r) => setTimeout(r, 200))
          }
        }
      },
      { immediate: true, flush: 'post' },
    )

    function spineContent(node: SceneNode): VNode[] {
      const p = node.props
      const colour = typeColour('spine')
      if (!p.spineSkeletonPath || !p.spineAtlasPath) return [placeholder(ctx.t('sceneEditor.canvas.noSkeleton'), colour)]
      // The host keeps its element while the status changes: a new element would restart the player.
      const out: VNode[] = [h('div', { key: 'spine-host', class: 'se-spine-host', ref: spineHost, style: { position: 'absolute', inset: '0', pointerEvents: 'none' } })]
      if (spineStatus.value === 'loading') out.push(h('div', { key: 'spine-status' }, [placeholder(ctx.t('sceneEditor.canvas.loading'), colour)]))
      else if (spineStatus.value === 'missing') out.push(h('div', { key: 'spine-status' }, [placeholder(ctx.t('sceneEditor.canvas.skeletonNotFound'), colour)]))
      return out
    }

    function content(node: SceneNode): (VNode | string)[] {
      const p = node.props
      const t = ctx.t
      const colour = typeColour(node.type)
      switch (node.type) {
        case 'text':
          return [typeof p.content === 'string' && p.content !== '' ? p.content : t('sceneEditor.canvas.textPlaceholder')]
        case 'image':
          if (isNineSlice(node) && !p.src) return [placeholder(t('sceneEditor.canvas.nineSlice'), colour)]
          if (!p.src && !isNineSlice(node)) return [placeholder(t('sceneEditor.canvas.noSource'), colour)]
          return []
        case 'video':
          return [placeholder(p.src ? fileName(p.src) : t('sceneEditor.canvas.video'), colour)]
        case 'button': {
          const out: VNode[] = []
          if (!p.src) out.push(placeholder(t('sceneEditor.canvas.button'), colour))
          const target = typeof p.actionTarget === 'string' && p.actionTarget ? p.actionTarget : '?'
          if (p.action === 'changeScene') out.push(h('span', { class: 'se-badge' }, `→ ${target}`))
          else if (p.action === 'runAction') out.push(h('span', { class: 'se-badge' }, `⚡ ${target}`))
          return out
        }
        case 'checkbox': {
          const box = ctx.urlOf(p.checkboxSrc)
          const tick = ctx.urlOf(p.tickSrc)
          const size = `${cssNumber(p.boxSize, 18) || 18}px`
          const label = h(
            'span',
            { style: { color: p.color || undefined, fontFamily: p.fontFamily ? `'${String(p.fontFamily)}', sans-serif` : undefined, fontSize: `${cssNumber(p.fontSize, 13) || 13}px` } },
            typeof p.label === 'string' ? p.label : 'Option',
          )
          if (box) {
            return [
              h('span', { class: 'se-check-images', style: { width: size, height: size } }, [
                h('img', { src: box, style: { width: size, height: size, objectFit: 'contain' }, draggable: false }),
                tick && p.checked ? h('img', { src: tick, class: 'se-check-tick', style: { width: size, height: size, objectFit: 'contain' }, draggable: false }) : null,
              ]),
              label,
            ]
          }
          return [h('input', { type: 'checkbox', checked: p.checked === true, disabled: p.disabled === true, tabindex: -1 }), label]
        }
        case 'scene':
          return instanceContent(node)
        case 'scene3d': {
          const doc = scene3dDoc.value
          if (!p.scene3dPath || doc === null) return [placeholder(t('sceneEditor.canvas.noScene'), colour)]
          if (doc === 'loading') return [placeholder(t('sceneEditor.canvas.loading'), colour)]
          if (doc === 'missing') return [placeholder(t('sceneEditor.canvas.sceneNotFound'), colour)]
          return []
        }
        case 'spine':
          return spineContent(node)
        case 'marker':
        case 'animator':
          return [h('span', { class: ['se-anchor', !props.readonly && ctx.isSelected(node.id) ? 'is-selected' : ''], style: { '--se-type': colour } }, node.type === 'marker' ? '◎' : '▶')]
        default:
          return []
      }
    }

    function instanceContent(node: SceneNode): (VNode | string)[] {
      const path = typeof node.props.scenePath === 'string' ? node.props.scenePath : ''
      const colour = typeColour('scene')
      if (!path) return [placeholder(ctx.t('sceneEditor.canvas.noScene'), colour)]
      if (props.trail.includes(path)) return [placeholder(ctx.t('sceneEditor.canvas.cyclic'), colour)]
      const entry = ctx.subScene(path)
      if (entry === 'loading') return [placeholder(ctx.t('sceneEditor.canvas.loading'), colour)]
      if (entry === 'not found') {
        const problem = ctx.subSceneProblem(path)
        if (problem) return [placeholder(ctx.t('sceneEditor.canvas.sceneBroken', { error: problem }), colour, 'is-broken')]
        return [placeholder(ctx.t('sceneEditor.canvas.sceneNotFound'), colour)]
      }
      const bgImage = ctx.urlOf(entry.props.bgImage)
      const bg = h('div', {
        class: 'se-instance-bg',
        style: {
          backgroundColor: typeof entry.props.bgColor === 'string' ? entry.props.bgColor : undefined,
          backgroundImage: bgImage ? `url("${bgImage}")` : undefined,
        },
      })
      const trail = [...props.trail, path]
      return [bg, ...childrenOf(entry).map((c) => h(CanvasNode, { key: c.id, node: c, laidOut: false, readonly: true, trail }))]
    }

    function children(node: SceneNode): VNode[] {
      if (node.type === 'scene') return []
      const laidOut = node.type === 'container' && typeof node.props.layout === 'string' && node.props.layout !== 'none' && node.props.layout !== ''
      return childrenOf(node).map((c) => h(CanvasNode, { key: c.id, node: c, laidOut, readonly: props.readonly, trail: props.trail }))
    }

    return () => {
      const node = props.node
      const p = node.props
      const tag = elementTag(node)
      const state = props.readonly ? '' : ctx.previewState(node.id)
      const classes: unknown[] = ['se-node', nodeBoxClass(node.id), `se-type-${node.type}`]
      if (state) classes.push(stateClassName(node.id, state))
      const selected = !props.readonly && ctx.isSelected(node.id)
      if (!props.readonly && ctx.showOutlines() && !selected && node.type !== 'marker' && node.type !== 'animator') classes.push('se-outlined')
      if (node.locked) classes.push('is-locked')
      const style = boxStyle(node, props.laidOut)
      const attrs: Record<string, unknown> = { class: classes, style, ref: setBox, 'data-node-id': props.readonly ? undefined : node.id }

      let inner: (VNode | string | null)[] = [...content(node)]
      if (tag === 'img') {
        attrs.src = ctx.urlOf(p.src) ?? undefined
        attrs.alt = ''
        attrs.draggable = false
        inner = []
        if (!p.src) return wrap(h('div', { ...attrs, class: [...classes, 'se-empty-image'] }, content(node)))
      } else if (node.type === 'image' && !isNineSlice(node) && !isTiled(node)) {
        const url = ctx.urlOf(p.src)
        if (url) {
          style.backgroundImage = `url("${url}")`
          style.backgroundSize = p.objectFit === 'contain' || p.objectFit === 'cover' ? String(p.objectFit) : '100% 100%'
          style.backgroundRepeat = 'no-repeat'
          style.backgroundPosition = 'center'
        }
      } else if (node.type === 'button') {
        const url = ctx.urlOf(p.src)
        if (url) style.backgroundImage = `url("${url}")`
        attrs.type = 'button'
        attrs.tabindex = -1
      } else if (tag === 'input' && node.type === 'slider') {
        Object.assign(attrs, { type: 'range', min: String(p.min ?? 0), max: String(p.max ?? 100), step: String(p.step ?? 1), value: String(p.value ?? 50), tabindex: -1 })
        inner = []
      } else if (node.type === 'textinput') {
        Object.assign(attrs, { placeholder: typeof p.placeholder === 'string' ? p.placeholder : '', value: typeof p.value === 'string' ? p.value : '', readonly: true, tabindex: -1 })
        if (tag === 'input') {
          attrs.type = 'text'
          inner = []
        } else inner = []
      } else if (node.type === 'scene3d' && !(scene3dDoc.value && typeof scene3dDoc.value === 'object')) {
        // Until the file is read (or when it cannot be), a box with its placeholder stands in for the canvas.
        return wrap(h('div', { ...attrs, class: [...classes, 'se-scene3d-waiting'] }, [...content(node), ...children(node)]))
      } else if (node.type === 'particles' || node.type === 'scene3d') {
        attrs.width = Math.max(1, Math.round(cssNumber(node.w, 0)))
        attrs.height = Math.max(1, Math.round(cssNumber(node.h, 0)))
        inner = []
      } else if (node.type === 'animator' && !props.readonly) {
        const playing = ctx.previewState(`${node.id}::clip`)
        if (playing) classes.push(playingClassName(node.id, playing))
      }

      // Children go inside the untargeted animator layers, innermost last.
      let kids: (VNode | string | null)[] = children(node)
      const layers = ctx.plan().inner.get(node.id)
      if (layers && !props.readonly) {
        let nested: VNode | null = null
        for (let i = layers.length - 1; i >= 0; i--) nested = h('div', { class: ['se-layer', layers[i]] }, nested ? [nested] : kids)
        kids = nested ? [nested] : kids
      }
      const voidTag = tag === 'img' || tag === 'input'
      const element = h(tag, attrs, voidTag ? undefined : [...inner, ...kids])
      return wrap(element)
    }

    function wrap(element: VNode): VNode {
      if (props.readonly) return element
      const wrappers = ctx.plan().wrappers.get(props.node.id)
      if (!wrappers?.length) return element
      let out = element
      for (let i = wrappers.length - 1; i >= 0; i--) out = h('div', { class: ['se-layer', wrappers[i]] }, [out])
      return out
    }
  },
})
