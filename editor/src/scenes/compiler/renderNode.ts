import type { SceneNode } from '../sceneTypes'
import { domKey, isPlainIdentifier, isReservedWord } from '../nodeIds'
import { parseHandlerRef, type HandlerRef } from '../handlerRef'
import { childrenOf } from '../sceneTree'
import type { ClipSet } from '../animation/clipModel'
import { animatorLayers, hasEnabledTrack, layerCss } from '../animation/animatorLayers'
import { cssIdent, cssString, cssUrl, jsCommentText, jsString } from '@/kit/gameText'
import { cssNumber, cssValue } from './cssText'
import { assetKey, buildPath, subSceneName } from './names'
import {
  afterBlockRules,
  isMaskingImage,
  isNineSlice,
  isTiled,
  maskDeclarations,
  maskLayerClass,
  nodeBlock,
  nodeClass,
  transformParts,
  type CssIssues,
  type TextStyle,
} from './nodeCss'
import { isPlainObject } from '@/kit/plainValues'

// Turns the node tree into render statements, CSS and the records the mount phase needs.

export interface Emitter {
  key: string
  config: Record<string, unknown>
}
export interface View3d {
  key: string
  assetKey: string
}
export interface SpinePlayer {
  key: string
  skeletonKey: string
  atlasKey: string
  animation?: string
  loop: boolean
  backgroundColor?: string
}
export interface SubSceneAttachment {
  key: string
  name: string
  varValues: Record<string, unknown>
}

/** Names the generated code itself uses inside render(); a node variable must not shadow them. */
const RESERVED_LOCALS = new Set([
  'root',
  'style',
  'document',
  'window',
  'event',
  'SceneManager',
  'DragDropManager',
  'AudioManager',
  'Assets',
  'Number',
  'String',
  'Object',
  'console',
])

export class SceneWalk {
  readonly css: string[] = []
  readonly body: string[] = []
  readonly domEntries: { key: string; className: string }[] = []
  readonly autoplay: string[] = []
  readonly emitters: Emitter[] = []
  readonly views3d: View3d[] = []
  readonly spines: SpinePlayer[] = []
  readonly subScenes: SubSceneAttachment[] = []
  private readonly pendingWrappers = new Map<string, string[]>()
  private readonly usedVars = new Set<string>(RESERVED_LOCALS)
  private readonly usedKeys = new Set<string>(['root'])
  /** The DOM key of the animator being rendered (null when it could not get one). */
  private animatorKey: string | null = null

  constructor(
    private readonly root: SceneNode,
    private readonly styles: Map<string, TextStyle>,
    private readonly issues: CssIssues,
    private readonly warnings: string[],
  ) {}

  /** Masks first: they wrap their target outside any animator layer. */
  collectMasks(): void {
    const ids = new Set<string>()
    const all = (n: SceneNode) => {
      ids.add(n.id)
      childrenOf(n).forEach(all)
    }
    all(this.root)
    const visit = (n: SceneNode) => {
      if (n !== this.root && isMaskingImage(n) && ids.has(n.props.maskTargetId as string) && n.props.maskTargetId !== this.root.id) {
        this.pend(n.props.maskTargetId as string, maskLayerClass(n.props.maskTargetId as string, n.id))
      }
      if (n.type !== 'scene') childrenOf(n).forEach(visit)
    }
    visit(this.root)
  }

  walkChildren(parent: SceneNode, parentVar: string): void {
    const layout = parent.props.layout
    const laidOut = parent !== this.root && parent.type === 'container' && typeof layout === 'string' && layout !== '' && layout !== 'none'
    for (const child of childrenOf(parent)) {
      const outer = this.walkNode(child, laidOut)
      this.line(`${parentVar}.appendChild(${outer});`)
    }
  }

  private pend(targetId: string, layerClass: string): void {
    const list = this.pendingWrappers.get(targetId) ?? []
    list.push(layerClass)
    this.pendingWrappers.set(targetId, list)
  }

  private line(code: string): void {
    this.body.push(code)
  }

  private variable(preferred: string): string {
    let name = isPlainIdentifier(preferred) && !isReservedWord(preferred) ? preferred : `node_${preferred.replace(/[^A-Za-z0-9_$]/g, '_')}`
    if (this.usedVars.has(name)) {
      let i = 2
      while (this.usedVars.has(`${name}_${i}`)) i++
      name = `${name}_${i}`
    }
    this.usedVars.add(name)
    return name
  }

  private hasDomEntry(node: SceneNode): boolean {
    const p = node.props
    if (p.referenceable === true) return true
    if (node.type === 'scene') return typeof p.scenePath === 'string' && p.scenePath !== ''
    return node.type === 'animator' || node.type === 'particles' || node.type === 'scene3d' || node.type === 'spine'
  }

  /** The DOM key of a node that gets a `this.dom` entry, or null when it gets none (or cannot). */
  private registerDomEntry(node: SceneNode): string | null {
    if (!this.hasDomEntry(node)) return null
    const key = domKey(node.id)
    if (this.usedKeys.has(key)) {
      this.warnings.push(`Node "${node.id}": its DOM key "${key}" is already taken, so it is not in this.dom.`)
      return null
    }
    this.usedKeys.add(key)
    this.domEntries.push({ key, className: nodeClass(node.id) })
    return key
  }

  private call(ref: HandlerRef, before: string[] = [], after: string[] = []): string {
    const args = [...before, ref.args.trim() ? ref.args : '', ...after].filter((a) => a !== '')
    return `this.${ref.name}?.(${args.join(', ')});`
  }

  private listen(target: string, event: string, body: string, param = ''): void {
    this.line(`${target}.addEventListener(${jsString(event)}, (${param}) => { ${body} });`)
  }

  private walkNode(node: SceneNode, laidOut: boolean): string {
    if (typeof node.props !== 'object' || node.props === null) node.props = {}
    const p = node.props
    const tag = elementTag(node)
    const v = this.variable(domKey(node.id))

    this.css.push(nodeBlock(node, laidOut, this.styles, this.issues))
    this.css.push(...afterBlockRules(node, this.styles, this.issues))

    this.line('')
    this.line(`// ${jsCommentText(node.name)}`)
    this.line(`const ${v} = document.createElement(${jsString(tag)});`)
    this.line(`${v}.className = ${jsString(nodeClass(node.id) + (node.visible === false ? ' zv-hidden' : ''))};`)
    this.line(`${v}.dataset.nodeId = ${jsString(node.id)};`)

    const key = this.registerDomEntry(node)
    let appendTarget = v

    switch (node.type) {
      case 'text':
        if (p.content !== undefined && p.content !== null) this.line(`${v}.textContent = ${jsString(p.content)};`)
        break
      case 'image':
        this.renderImage(node, v)
        break
      case 'button':
        this.renderButton(node, v)
        break
      case 'video':
        if (buildPath(p.src)) this.line(`${v}.src = ${jsString(buildPath(p.src))};`)
        if (p.autoplay) this.line(`${v}.autoplay = true;`)
        if (p.loop) this.line(`${v}.loop = true;`)
        break
      case 'particles':
        this.canvasSize(node, v)
        this.line(`${v}.dataset.particles = "true";`)
        if (key) this.emitters.push({ key, config: { ...p, sprite: buildPath(p.sprite) } })
        break
      case 'scene3d':
        this.canvasSize(node, v)
        if (key && typeof p.scene3dPath === 'string' && p.scene3dPath) this.views3d.push({ key, assetKey: assetKey(p.scene3dPath, true) })
        break
      case 'spine':
        if (key && typeof p.spineSkeletonPath === 'string' && p.spineSkeletonPath && typeof p.spineAtlasPath === 'string' && p.spineAtlasPath) {
          this.spines.push({
            key,
            skeletonKey: assetKey(p.spineSkeletonPath, true),
            atlasKey: assetKey(p.spineAtlasPath, true),
            animation: typeof p.animation === 'string' && p.animation ? p.animation : undefined,
            loop: p.loop !== false,
            backgroundColor: typeof p.backgroundColor === 'string' && p.backgroundColor ? p.backgroundColor : undefined,
          })
        }
        break
      case 'slider':
        this.renderSlider(node, v)
        break
      case 'checkbox':
        this.renderCheckbox(node, v)
        break
      case 'textinput':
        this.renderTextInput(node, v)
        break
      default:
        break
    }

    for (const entry of Array.isArray(p.events) ? (p.events as { event?: unknown; handler?: unknown }[]) : []) {
      if (!entry || typeof entry.event !== 'string' || !entry.event) continue
      const ref = parseHandlerRef(entry.handler)
      if (ref) this.listen(v, entry.event, this.call(ref, [], ['event']), 'event')
    }

    if (node.type === 'animator') {
      this.animatorKey = key
      appendTarget = this.renderAnimator(node, v)
    }

    if (node.type === 'container' && p.isDropZone === true) {
      const ref = parseHandlerRef(p.onDropAction)
      const onDrop = ref ? `() => { ${this.call(ref)} }` : 'undefined'
      this.line(
        `DragDropManager.registerDropZone(${v}, { acceptGroups: ${jsString(p.acceptGroups ?? '')}, onDrop: ${onDrop}, highlightOnHover: ${p.highlightOnHover !== false} });`,
      )
    }

    if (node.type === 'scene' && key) {
      const values = isPlainObject(p.varValues) ? p.varValues : {}
      this.subScenes.push({ key, name: subSceneName(p.scenePath as string), varValues: values })
    }

    this.walkChildren(node, appendTarget)

    let outer = v
    const wrappers = this.pendingWrappers.get(node.id) ?? []
    for (let i = wrappers.length - 1; i >= 0; i--) {
      const w = this.variable(`${v}_wrap`)
      this.line(`const ${w} = document.createElement("div");`)
      this.line(`${w}.className = ${jsString(wrappers[i])};`)
      this.line(`${w}.appendChild(${outer});`)
      outer = w
    }
    return outer
  }

  private canvasSize(node: SceneNode, v: string): void {
    this.line(`${v}.width = ${Math.max(1, Math.round(cssNumber(node.w, 1)))};`)
    this.line(`${v}.height = ${Math.max(1, Math.round(cssNumber(node.h, 1)))};`)
  }

  private renderImage(node: SceneNode, v: string): void {
    const p = node.props
    const src = buildPath(p.src)
    if (!isNineSlice(node) && !isTiled(node)) {
      if (childrenOf(node).length) {
        if (src) this.line(`${v}.style.backgroundImage = ${jsString(cssUrl(src))};`)
        const size = p.objectFit === 'contain' ? 'contain' : p.objectFit === 'cover' ? 'cover' : '100% 100%'
        this.line(`${v}.style.backgroundSize = ${jsString(size)};`)
        this.line(`${v}.style.backgroundRepeat = "no-repeat";`)
        this.line(`${v}.style.backgroundPosition = "center";`)
      } else {
        if (src) this.line(`${v}.src = ${jsString(src)};`)
        if (typeof p.alt === 'string' && p.alt) this.line(`${v}.alt = ${jsString(p.alt)};`)
        if (node.userSelect !== false) this.line(`${v}.draggable = false;`)
        const flips = [p.flipH ? 'scaleX(-1)' : '', p.flipV ? 'scaleY(-1)' : ''].filter(Boolean)
        // The inline transform replaces the block's one, so it carries the node's own transform too.
        if (flips.length) this.line(`${v}.style.transform = ${jsString([...transformParts(node), ...flips].join(' '))};`)
      }
    }
    if (p.draggable === true) {
      this.line(
        `DragDropManager.registerDraggable(${v}, { dragGroup: ${jsString(p.dragGroup ?? '')}, dragReturnOnInvalidDrop: ${p.dragReturnOnInvalidDrop !== false} });`,
      )
    }
    if (isMaskingImage(node)) {
      this.css.push(`.${cssIdent(maskLayerClass(p.maskTargetId as string, node.id))} { position: absolute; inset: 0; pointer-events: none; ${maskDeclarations(node)} }`)
    }
  }

  private renderButton(node: SceneNode, v: string): void {
    const p = node.props
    const url = (path: unknown) => (buildPath(path) ? cssUrl(buildPath(path)) : '')
    const normal = url(p.src)
    const hover = url(p.hoverSrc)
    const press = url(p.pressSrc)
    this.line(`${v}.type = "button";`)
    if (normal) this.line(`${v}.style.backgroundImage = ${jsString(normal)};`)
    const setImage = (image: string) => `${v}.style.backgroundImage = ${jsString(image)};`
    if (hover) {
      this.listen(v, 'mouseenter', setImage(hover))
      this.listen(v, 'mouseleave', setImage(normal))
    }
    if (press) {
      this.listen(v, 'mousedown', setImage(press))
      this.listen(v, 'mouseup', setImage(hover || normal))
    }
    if (p.action === 'changeScene' && typeof p.actionTarget === 'string' && p.actionTarget) {
      this.listen(v, 'click', `SceneManager.SwitchScene(${jsString(p.actionTarget)});`)
    } else if (p.action === 'runAction') {
      const ref = parseHandlerRef(p.actionTarget)
      if (ref) this.listen(v, 'click', this.call(ref))
    }
  }

  private renderSlider(node: SceneNode, v: string): void {
    const p = node.props
    this.line(`${v}.type = "range";`)
    this.line(`${v}.min = ${jsString(String(cssNumber(p.min, 0)))};`)
    this.line(`${v}.max = ${jsString(String(cssNumber(p.max, 100)))};`)
    this.line(`${v}.step = ${jsString(String(cssNumber(p.step, 1)))};`)
    this.line(`${v}.value = ${jsString(String(cssNumber(p.value, 50)))};`)
    const onInput = parseHandlerRef(p.action)
    const onChange = parseHandlerRef(p.actionEnd)
    if (onInput) this.listen(v, 'input', this.call(onInput, [`Number(${v}.value)`]))
    if (onChange) this.listen(v, 'change', this.call(onChange, [`Number(${v}.value)`]))
    if (p.disabled) this.line(`${v}.disabled = true;`)
  }

  private renderCheckbox(node: SceneNode, v: string): void {
    const p = node.props
    const box = this.variable(`${v}_box`)
    const label = this.variable(`${v}_label`)
    this.line(`const ${box} = document.createElement("input");`)
    this.line(`${box}.type = "checkbox";`)
    if (p.checked) this.line(`${box}.checked = true;`)
    this.line(`const ${label} = document.createElement("span");`)
    this.line(`${label}.textContent = ${jsString(p.label ?? 'Option')};`)
    this.line(`${v}.appendChild(${box});`)
    this.line(`${v}.appendChild(${label});`)
    const ref = parseHandlerRef(p.changeAction)
    if (ref) this.listen(box, 'change', this.call(ref, [`${box}.checked`]))
    if (p.disabled) this.line(`${box}.disabled = true;`)
    const color = cssValue(p.color)
    if (color) this.line(`${label}.style.color = ${jsString(color)};`)
    if (typeof p.fontFamily === 'string' && p.fontFamily) this.line(`${label}.style.fontFamily = ${jsString(`${cssString(p.fontFamily)}, sans-serif`)};`)
    if (cssNumber(p.fontSize, 0)) this.line(`${label}.style.fontSize = ${jsString(`${cssNumber(p.fontSize, 13)}px`)};`)
    const boxImage = buildPath(p.checkboxSrc)
    if (!boxImage) return
    const size = `${cssNumber(p.boxSize, 0) || 18}px`
    const image = (name: string, src: string) => {
      this.line(`const ${name} = document.createElement("img");`)
      this.line(`${name}.src = ${jsString(src)};`)
      this.line(`${name}.style.width = ${jsString(size)};`)
      this.line(`${name}.style.height = ${jsString(size)};`)
      this.line(`${name}.style.objectFit = "contain";`)
    }
    const boxImg = this.variable(`${v}_boxImage`)
    image(boxImg, boxImage)
    this.line(`${box}.style.display = "none";`)
    this.line(`${v}.insertBefore(${boxImg}, ${label});`)
    const tickImage = buildPath(p.tickSrc)
    if (!tickImage) return
    const tick = this.variable(`${v}_tick`)
    image(tick, tickImage)
    this.line(`${tick}.style.position = "absolute";`)
    this.line(`${tick}.style.left = "0";`)
    this.line(`${tick}.style.top = "0";`)
    this.line(`${tick}.style.display = ${jsString(p.checked ? '' : 'none')};`)
    this.line(`${v}.insertBefore(${tick}, ${boxImg});`)
    // A click anywhere on the label (box image and tick included) toggles the hidden box, whose change
    // both calls the handler above and shows or hides the tick: one source of truth for the state.
    this.listen(box, 'change', `${tick}.style.display = ${box}.checked ? "" : "none";`)
  }

  private renderTextInput(node: SceneNode, v: string): void {
    const p = node.props
    if (!p.multiline) this.line(`${v}.type = "text";`)
    if (typeof p.placeholder === 'string' && p.placeholder) this.line(`${v}.placeholder = ${jsString(p.placeholder)};`)
    if (typeof p.value === 'string' && p.value) this.line(`${v}.value = ${jsString(p.value)};`)
    if (p.disabled) this.line(`${v}.disabled = true;`)
    const ref = parseHandlerRef(p.changeAction)
    if (ref) this.listen(v, 'input', this.call(ref, [`${v}.value`]))
  }

  /** Layer wrappers, data attributes and the marker table; returns where children go. */
  private renderAnimator(node: SceneNode, v: string): string {
    const clipSet = node.props.animatedProperties as ClipSet
    const layers = animatorLayers(node, clipSet)
    if (hasEnabledTrack(clipSet)) {
      const css = layerCss(layers)
      if (css) this.css.push(css)
    }
    let inner = v
    for (const layer of layers) {
      if (layer.target !== null) {
        this.pend(layer.target, layer.className)
        continue
      }
      const l = this.variable(`${v}_layer`)
      this.line(`const ${l} = document.createElement("div");`)
      this.line(`${l}.className = ${jsString(layer.className)};`)
      this.line(`${inner}.appendChild(${l});`)
      inner = l
    }
    this.line(`${v}.dataset.animator = "true";`)
    const clips = clipSet.clips ?? []
    if (clips.length) {
      const map: Record<string, string> = {}
      for (const c of clips) map[c.name] = c.id
      this.line(`${v}.dataset.animatorClips = ${jsString(JSON.stringify(map))};`)
    }
    if (clipSet.defaultClipId) this.line(`${v}.dataset.animatorDefaultClip = ${jsString(clipSet.defaultClipId)};`)
    const entries: string[] = []
    for (const clip of clips) {
      const markers = (clip.events ?? [])
        .map((m) => ({ m, ref: parseHandlerRef(m?.handler) }))
        .filter((x) => x.ref !== null)
        .map(({ m, ref }) => `{ time: ${cssNumber(m.time, 0)}, fire: () => { ${this.call(ref!)} } }`)
      if (!markers.length) continue
      const iterations = clip.iterationCount === 'infinite' ? '"infinite"' : String(cssNumber(clip.iterationCount, 1))
      entries.push(`${jsString(clip.id)}: { durationMs: ${cssNumber(clip.durationMs, 1000)}, iterationCount: ${iterations}, markers: [${markers.join(', ')}] }`)
    }
    if (entries.length) this.line(`${v}.__zvanimEvents = { ${entries.join(', ')} };`)
    const defaultClip = clips.find((c) => c.id === clipSet.defaultClipId)
    if (defaultClip && (defaultClip.properties ?? []).some((t) => t && t.enabled !== false) && this.animatorKey !== null) {
      this.autoplay.push(this.animatorKey)
    }
    return inner
  }
}

export function elementTag(node: SceneNode): string {
  switch (node.type) {
    case 'image':
      return isNineSlice(node) || isTiled(node) || childrenOf(node).length ? 'div' : 'img'
    case 'button':
      return 'button'
    case 'video':
      return 'video'
    case 'slider':
      return 'input'
    case 'checkbox':
      return 'label'
    case 'textinput':
      return node.props.multiline ? 'textarea' : 'input'
    case 'particles':
    case 'scene3d':
      return 'canvas'
    default:
      return 'div'
  }
}

