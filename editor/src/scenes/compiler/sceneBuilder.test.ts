// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { list3dReferences, listSpineReferences, sceneBuilder, type SceneBuildContext } from './sceneBuilder'
import { installStubRuntime, type StubRuntime } from '../testing/sceneRuntimeStub'
import { makeNode } from '../nodeDefaults'
import type { SceneNode } from '../sceneTypes'
import type { TextStyle } from './nodeCss'

const TITLE_STYLE: TextStyle = {
  key: 'title',
  font: 'Nova Mono',
  css: ['text-shadow: 0 0 4px #000'],
  groups: [{ selector: ':hover', css: ['color: red'] }],
  animations: [{ key: 'glow', animation: '0% { opacity: 1 } 100% { opacity: 0.5 }' }],
}

// The DOM environment gives modules web URLs, so fixture files are found from the repository root.
const FIXTURES = path.resolve('editor/src/scenes/compiler/fixtures')

function fixture(name: string): { root: SceneNode } {
  return JSON.parse(readFileSync(path.join(FIXTURES, `${name}.zvsc`), 'utf8'))
}

/** A node of a type with its default props, the given ID and overrides. */
function node(type: string, id: string, props: Record<string, unknown> = {}, over: Partial<SceneNode> = {}): SceneNode {
  const n = makeNode(type as never)
  return { ...n, id, name: id, props: { ...n.props, ...props }, ...over }
}

function sceneOf(children: SceneNode[], rootProps: Record<string, unknown> = {}): { root: SceneNode } {
  return { root: { ...makeNode('container'), id: '__root__', name: 'Scene', props: { ...rootProps }, children } }
}

function compile(doc: { root: unknown }, ctx: Partial<SceneBuildContext> = {}) {
  return sceneBuilder(doc, { sceneName: 'test', styles: [TITLE_STYLE], ...ctx })
}

let runtime: StubRuntime
async function play(doc: { root: unknown }, ctx: Partial<SceneBuildContext> = {}) {
  const result = compile(doc, ctx)
  runtime = installStubRuntime()
  runtime.run(result.script)
  const el = await runtime.mount(result.sceneName)
  const scene = runtime.scenes[result.sceneName] as Record<string, unknown> & { dom: Record<string, HTMLElement> }
  return { result, el, scene, calls: runtime.calls }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('reference fixtures', () => {
  // The expected listings were reviewed by hand against the compiler's rules; regenerate them with
  // UPDATE_GOLDEN=1 only after such a review.
  for (const [name, sceneName] of [
    ['empty', 'Empty'],
    ['menu', 'main_menu'],
  ]) {
    test(`${name}.zvsc compiles to ${name}.expected.js`, () => {
      const out = compile(fixture(name), { sceneName }).script
      const file = path.join(FIXTURES, `${name}.expected.js`)
      if (process.env.UPDATE_GOLDEN) writeFileSync(file, out)
      expect(out).toBe(readFileSync(file, 'utf8'))
    })
  }

  test('an empty scene has the state member, only the root block and only root in this.dom', async () => {
    const { result, el, scene } = await play(fixture('empty'), { sceneName: 'Empty.zvsc' })
    expect(result.sceneName).toBe('empty')
    expect(scene.state).toEqual({})
    expect(result.css.match(/\{/g)).toHaveLength(1)
    expect(Object.keys(scene.dom)).toEqual(['root'])
    expect(el.className).toBe('empty-container')
    expect(el.dataset.nodeId).toBe('__root__')
    expect(el.querySelector('style')?.textContent).toBe(result.css)
  })

  test('the menu scene mounts with its DOM, handlers, autoplay, sub-scene and music', async () => {
    const sub = compile(sceneOf([node('text', 'caption', { content: 'Settings' })], { sceneVars: [{ key: 'title', type: 'string', default: 'Untitled' }] }), {
      sceneName: 'settings_panel',
    })
    const result = compile(fixture('menu'), { sceneName: 'main_menu' })
    runtime = installStubRuntime()
    runtime.sources.settings_panel = sub.script
    runtime.run(result.script)
    const el = await runtime.mount('main_menu')
    const scene = runtime.scenes.main_menu as Record<string, unknown> & { dom: Record<string, HTMLElement> }

    expect(Object.keys(scene.dom)).toEqual(['root', 'panel', 'btn_start', 'logo_anim', 'sce_11112222_3333'])
    expect(scene.vars).toEqual({ greeting: 'Welcome', portrait: 'assets/images/hero_face.png', unset: null })
    expect(el.querySelector('.scene-txt-1a2b3c4d-5e6f')?.textContent).toBe('Press `start` \\ ${now}')
    expect(scene.started).toBe(true)

    scene.dom.btn_start.click()
    expect(scene.lastSlot).toBe(1)
    const slider = el.querySelector('input[type=range]') as HTMLInputElement
    slider.value = '70'
    slider.dispatchEvent(new Event('input'))
    expect(scene.volume).toEqual([70, 'music'])

    expect(runtime.calls.filter((c) => c.api === 'play').map((c) => c.args)).toEqual([['scene-logo_anim']])
    // The untargeted track nests a layer in the animator; the targeted one wraps the logo.
    const logo = el.querySelector('.scene-logo') as HTMLElement
    expect(logo.parentElement?.className).toBe('scene-logo_anim-clip-ancl-aaaa1111-layer-1')
    expect(logo.parentElement?.parentElement?.className).toBe('scene-logo_anim-clip-ancl-aaaa1111-layer-0')

    const host = scene.dom.sce_11112222_3333
    expect(host.className).toBe('scene-sce-11112222-3333 zv-hidden')
    expect(host.querySelector('.scene-caption')?.textContent).toBe('Settings')
    expect(host.querySelector('style')).not.toBeNull()
    expect(host.querySelector('.settings_panel-container')).toBeNull()
    expect((runtime.scenes.settings_panel as { vars: unknown }).vars).toEqual({ title: 'Options' })
    expect(scene.attachedScenes).toEqual([runtime.scenes.settings_panel])
    expect(runtime.calls.filter((c) => !['SceneManager.Register', 'play'].includes(c.api)).map((c) => `${c.api} ${c.args.join()}`)).toEqual([
      'SceneManager.LoadScene settings_panel',
      'AudioManager.PlayMusic theme_a',
    ])
  })
})

describe('node CSS', () => {
  const cssOf = (n: SceneNode, parentLayout?: string) => {
    const doc = parentLayout ? sceneOf([node('container', 'parent', { layout: parentLayout }, { children: [n] })]) : sceneOf([n])
    const css = compile(doc).css
    const start = css.indexOf(`.scene-${n.id} {`)
    return css.slice(start, css.indexOf('\n}', start) + 2)
  }

  test('declarations per case, table of node -> present and absent declarations', () => {
    const cases: [string, SceneNode, string[], string[], string?][] = [
      ['neutral transform', node('container', 'a'), ['position: absolute;', 'left: 40px;', 'width: 400px;', 'user-select: none;'], ['transform', 'opacity:', 'z-index']],
      ['scale and origin', node('container', 'b', {}, { scaleY: 0.5, originX: 0, rotation: 15, skewY: 3 }), ['transform: rotate(15deg) scale(1, 0.5) skewY(3deg);', 'transform-origin: 0% 50%;'], []],
      ['units, opacity, z-index, selectable', node('marker', 'c', {}, { xUnit: '%', hUnit: '%', opacity: 0.3, zIndex: -2, userSelect: false }), ['left: 40%;', 'height: 0%;', 'opacity: 0.3;', 'z-index: -2;'], ['user-select']],
      ['laid out child', node('text', 'd'), ['position: relative;', 'flex-shrink: 0;'], ['left:', 'top:'], 'row'],
      ['text', node('text', 'e', { letterSpacing: 0.1, fontStyle: 'italic', color: '#fff', fontFamily: 'Mulish' }), ['letter-spacing: 0.1em;', 'font-style: italic;', 'color: #fff;', 'font-family: Mulish;', 'white-space: pre-line;'], ['font-family: "Nova']],
      ['text with style', node('text', 'f', { styleKey: 'title' }), ['font-family: "Nova Mono", serif;', 'text-shadow: 0 0 4px #000;'], []],
      ['container grid', node('container', 'g', { layout: 'grid', gridColumns: 4, borderWidth: 1, borderColor: '' }), ['display: grid;', 'grid-template-columns: repeat(4, 1fr);', 'border: 1px solid #fff;', 'gap: 8px;'], ['padding:']],
      ['container wrap column', node('container', 'h', { layout: 'column', wrap: true, padding: 3 }), ['flex-direction: column;', 'flex-wrap: wrap;', 'padding: 3px;'], []],
      ['nine-slice', node('image', 'i', { nineslice: true, src: 'a/B c.png', sliceTop: 12, fill: false }), ['border-image-source: url("a/b_c.png");', 'border-image-slice: 12 10 10 10;', 'border-image-width: 12px 10px 10px 10px;', 'background: transparent;'], ['object-fit']],
      ['tiled image', node('image', 'j', { objectFit: 'tile', src: 'T.png' }), ['background-image: url("t.png");', 'background-repeat: repeat;'], ['object-fit']],
      ['button fill', node('button', 'k', { objectFit: 'fill' }), ['background-size: 100% 100%;', 'cursor: pointer;'], []],
      ['disabled slider with images', node('slider', 'l', { disabled: true, trackSrc: 't.png' }), ['-webkit-appearance: none; appearance: none;', 'cursor: not-allowed;', 'opacity: 0.45; pointer-events: none;'], []],
      ['checkbox', node('checkbox', 'm'), ['display: flex; align-items: center; gap: 8px;', 'cursor: pointer; user-select: none;'], []],
      ['text input', node('textinput', 'n', { multiline: true, fontSize: 0, fontFamily: 'Mono' }), ['padding: 6px 8px;', 'font-family: "Mono", sans-serif;', 'font-size: 13px; outline: none; resize: none;', 'overflow: hidden;'], []],
      ['scene instance', node('scene', 'o'), ['pointer-events: none;', 'overflow: visible;'], ['pointer-events: auto']],
      ['author css', node('video', 'p', { css: ['  color: red  ', '', 'margin: 1px;'] }), ['display: block;', 'object-fit: cover;', 'color: red;', 'margin: 1px;'], []],
    ]
    for (const [label, n, present, absent, layout] of cases) {
      const css = cssOf(n, layout)
      for (const d of present) expect(css, `${label}: ${d}`).toContain(d)
      for (const d of absent) expect(css, `${label}: no ${d}`).not.toContain(d)
    }
  })

  test('rules after the block: style extras, groups, states, pseudo-elements, placeholder, masks', () => {
    const css = compile(
      sceneOf(
        [
          node('text', 'txt', { styleKey: 'title', groups: [{ selector: ' span', css: ['color: blue'] }, { selector: '', css: ['x: y'] }], states: [{ name: 'on', css: ['opacity: 1'] }, { name: 'empty', css: [] }] }),
          node('slider', 'sl', { trackSrc: 'Track.png', handleSrc: 'Knob.png' }),
          node('textinput', 'ti'),
          node('image', 'mask', { src: 'Mask.png', maskMode: 'exclude', maskTargetId: 'ti', objectFit: 'tile' }),
        ],
        { states: [{ name: 'dark', css: ['filter: invert(1)'] }], groups: [{ selector: ' .x', css: ['color: red'] }] },
      ),
    ).css
    for (const part of [
      '.test-container .x {\n  color: red;\n}',
      '.test-container--dark {\n  filter: invert(1);\n}',
      '.scene-txt:hover {\n  color: red;\n}',
      '@keyframes glow { 0% { opacity: 1 } 100% { opacity: 0.5 } }',
      '.scene-txt span {\n  color: blue;\n}',
      '.scene-txt--on {\n  opacity: 1;\n}',
      '.scene-sl::-webkit-slider-runnable-track { background: url("track.png") center/100% 100% no-repeat; }',
      '.scene-sl::-webkit-slider-thumb { -webkit-appearance: none; width: 24px; height: 24px; background: url("knob.png") center/contain no-repeat; border: none; margin-top: -10px; }',
      '.scene-ti::placeholder { color: rgba(255,255,255,0.4); }',
      '-webkit-mask-image: url("mask.png"), linear-gradient(#000, #000); mask-image: url("mask.png"), linear-gradient(#000, #000);',
      'mask-size: auto, 100% 100%;',
      'mask-repeat: repeat, no-repeat;',
      'mask-position: 0% 0%, center;',
      'mask-composite: add, exclude; -webkit-mask-composite: source-over, xor;',
    ]) {
      expect(css).toContain(part)
    }
    expect(css).not.toContain('--empty')
    expect(css.indexOf('.scene-txt:hover')).toBeLessThan(css.indexOf('.scene-txt span'))
  })

  test('a CSS declaration with a backslash reaches the style sheet unchanged', async () => {
    const { el } = await play(sceneOf([node('text', 't', { css: ['content: "\\201C"'] })]))
    expect(el.querySelector('style')?.textContent).toContain('content: "\\201C";')
  })
})

describe('render statements and handlers', () => {
  test('tags per type', async () => {
    const types: [SceneNode, string][] = [
      [node('image', 'img1', { src: 'a.png' }), 'IMG'],
      [node('image', 'img2', { nineslice: true }), 'DIV'],
      [node('image', 'img3', {}, { children: [node('marker', 'm1')] }), 'DIV'],
      [node('button', 'b'), 'BUTTON'],
      [node('video', 'v'), 'VIDEO'],
      [node('slider', 's'), 'INPUT'],
      [node('checkbox', 'c'), 'LABEL'],
      [node('textinput', 't1'), 'INPUT'],
      [node('textinput', 't2', { multiline: true }), 'TEXTAREA'],
      [node('particles', 'p'), 'CANVAS'],
      [node('scene3d', 'd'), 'CANVAS'],
      [node('spine', 'sp'), 'DIV'],
    ]
    const { el } = await play(sceneOf(types.map(([n]) => n)))
    for (const [n, tag] of types) expect(el.querySelector(`.scene-${n.id}`)?.tagName, n.id).toBe(tag)
  })

  test('hidden nodes, images, video and text inputs get their properties', async () => {
    const { el } = await play(
      sceneOf([
        node('image', 'pic', { src: 'assets/Images/My Pic.PNG', alt: 'A pic', flipH: true }, { visible: false, rotation: 10 }),
        node('image', 'bg', { src: 'x.png', objectFit: 'cover' }, { children: [node('marker', 'mk')] }),
        node('video', 'vid', { src: 'assets/v.mp4', autoplay: true, loop: true }),
        node('textinput', 'name', { placeholder: 'Your name', value: 'Ada', disabled: true }),
      ]),
    )
    const pic = el.querySelector('.scene-pic') as HTMLImageElement
    expect(pic.className).toBe('scene-pic zv-hidden')
    expect([pic.getAttribute('src'), pic.alt, pic.draggable, pic.style.transform]).toEqual(['assets/images/my_pic.png', 'A pic', false, 'rotate(10deg) scaleX(-1)'])
    const bg = el.querySelector('.scene-bg') as HTMLElement
    expect([bg.style.backgroundSize, bg.style.backgroundRepeat]).toEqual(['cover', 'no-repeat'])
    const vid = el.querySelector('.scene-vid') as HTMLVideoElement
    expect([vid.autoplay, vid.loop]).toEqual([true, true])
    const input = el.querySelector('.scene-name') as HTMLInputElement
    expect([input.type, input.placeholder, input.value, input.disabled]).toEqual(['text', 'Your name', 'Ada', true])
  })

  test('handler arguments: events get theirs then the event, value handlers get the value first', async () => {
    const script = 'go(...args) { (this.log = this.log || []).push(args.map((a) => (a instanceof Event ? a.type : a))); },'
    const { el, scene } = await play(
      sceneOf(
        [
          node('container', 'box', { events: [{ event: 'click', handler: 'go(2)' }, { event: 'mouseup', handler: 'not valid!' }, { event: '', handler: 'go' }] }),
          node('slider', 'sl', { action: 'go(2)', actionEnd: 'go' }),
          node('checkbox', 'cb', { changeAction: 'go("x")' }),
          node('textinput', 'ti', { changeAction: 'go' }),
          node('button', 'bt', { action: 'runAction', actionTarget: 'go(7, 8)' }),
          node('button', 'cs', { action: 'changeScene', actionTarget: 'next_scene' }),
          node('button', 'missing', { action: 'runAction', actionTarget: 'noSuchMember(1)' }),
        ],
        { script },
      ),
    )
    const q = (id: string) => el.querySelector(`.scene-${id}`) as HTMLInputElement
    q('box').click()
    q('box').dispatchEvent(new Event('mouseup'))
    q('sl').value = '30'
    q('sl').dispatchEvent(new Event('input'))
    q('sl').dispatchEvent(new Event('change'))
    const box = q('cb').querySelector('input') as HTMLInputElement
    box.click()
    q('ti').value = 'abc'
    q('ti').dispatchEvent(new Event('input'))
    q('bt').click()
    q('missing').click()
    q('cs').click()
    expect(scene.log).toEqual([[2, 'click'], [30, 2], [30], [true, 'x'], ['abc'], [7, 8]])
    expect(runtime.calls.filter((c) => c.api === 'SceneManager.SwitchScene').map((c) => c.args)).toEqual([['next_scene']])
  })

  test('button images follow hover and press', async () => {
    const { el } = await play(
      sceneOf([node('button', 'hv', { src: 'n.png', hoverSrc: 'h.png' }), node('button', 'hp', { src: 'n.png', hoverSrc: 'h.png', pressSrc: 'p.png' })]),
    )
    const hv = el.querySelector('.scene-hv') as HTMLElement
    const hp = el.querySelector('.scene-hp') as HTMLElement
    const fire = (e: HTMLElement, type: string) => e.dispatchEvent(new Event(type))
    fire(hv, 'mousedown')
    expect(hv.style.backgroundImage).toContain('n.png')
    fire(hv, 'mouseenter')
    expect(hv.style.backgroundImage).toContain('h.png')
    fire(hv, 'mouseleave')
    expect(hv.style.backgroundImage).toContain('n.png')
    fire(hp, 'mousedown')
    expect(hp.style.backgroundImage).toContain('p.png')
    fire(hp, 'mouseup')
    expect(hp.style.backgroundImage).toContain('h.png')
  })

  test('a checkbox with box and tick images starts ticked; the first click hides the tick and reports false', async () => {
    const script = 'changed(...a) { (this.log = this.log || []).push(a); },'
    const { el, scene } = await play(
      sceneOf([node('checkbox', 'cb', { checked: true, checkboxSrc: 'box.png', tickSrc: 'tick.png', changeAction: 'changed(5)', boxSize: 0, color: '#f00', fontSize: 15 })], { script }),
    )
    const label = el.querySelector('.scene-cb') as HTMLElement
    const [tick, boxImage] = [...label.querySelectorAll('img')] as HTMLImageElement[]
    expect(tick.getAttribute('src')).toBe('tick.png')
    expect([boxImage.style.width, tick.style.display]).toEqual(['18px', ''])
    expect((label.querySelector('input') as HTMLElement).style.display).toBe('none')
    expect((label.querySelector('span') as HTMLElement).style.fontSize).toBe('15px')
    boxImage.click()
    expect(tick.style.display).toBe('none')
    expect(scene.log).toEqual([[false, 5]])
  })

  test('drop zones, draggables, particles, and the 3D and Spine players with and without their modules', async () => {
    const doc = () =>
      sceneOf([
        node('container', 'zone', { isDropZone: true, acceptGroups: 'gems', onDropAction: 'dropped(1)', highlightOnHover: false }),
        node('container', 'zone2', { isDropZone: true }),
        node('image', 'gem', { src: 'g.png', draggable: true, dragGroup: 'gems', dragReturnOnInvalidDrop: false }),
        node('particles', 'sparks', { sprite: 'assets/FX/Spark One.png' }, { w: 99.6, h: 0.2 }),
        node('scene3d', 'view', { scene3dPath: 'assets/3d/Room.zv3d' }),
        node('spine', 'hero', { spineSkeletonPath: 'assets/spine/Hero.skel', spineAtlasPath: 'assets/spine/Hero.atlas', animation: 'idle' }),
        node('spine', 'half', { spineSkeletonPath: 'assets/spine/Half.json' }),
      ])
    expect(list3dReferences(doc().root)).toEqual(['assets/3d/Room.zv3d'])
    expect(listSpineReferences(doc().root)).toEqual(['assets/spine/Hero.skel'])

    const off = await play(doc())
    expect(off.result.script).not.toContain('Zv3dPlayer')
    expect(off.result.script).not.toContain('mountSpinePlayer')
    const canvas = off.el.querySelector('.scene-sparks') as HTMLCanvasElement
    expect([canvas.width, canvas.height, canvas.dataset.particles]).toEqual([100, 1, 'true'])
    const zoneCall = off.calls.filter((c) => c.api === 'DragDropManager.registerDropZone')
    expect(zoneCall.map((c) => ({ ...(c.args[1] as object), onDrop: typeof (c.args[1] as { onDrop?: unknown }).onDrop }))).toEqual([
      { acceptGroups: 'gems', onDrop: 'function', highlightOnHover: false },
      { acceptGroups: '', onDrop: 'undefined', highlightOnHover: true },
    ])
    expect(off.calls.find((c) => c.api === 'DragDropManager.registerDraggable')?.args[1]).toEqual({ dragGroup: 'gems', dragReturnOnInvalidDrop: false })
    expect(off.calls.find((c) => c.api === 'new ParticleEngine')?.args[0]).toMatchObject({ sprite: 'assets/fx/spark_one.png', emissionRate: 20 })

    const on = await play(doc(), { enable3d: true, enableSpine: true })
    await Promise.resolve()
    const names = on.calls.map((c) => c.api)
    expect(names).toEqual(expect.arrayContaining(['new Zv3dPlayer', 'Assets.LoadFile', 'mountSpinePlayer']))
    expect(on.calls.filter((c) => c.api === 'mountSpinePlayer')).toHaveLength(1)
    expect(on.calls.find((c) => c.api === 'Assets.LoadFile')?.args).toEqual(['room', 'scene3d'])
    expect(on.calls.find((c) => c.api === 'mountSpinePlayer')?.args[0]).toMatchObject({ skeletonUrl: 'assets/spineSkeleton/hero', atlasUrl: 'assets/spineAtlas/hero', animation: 'idle', loop: true })
    ;(on.scene.onUnmounted as () => void)()
    await Promise.resolve()
    await Promise.resolve()
    expect(on.calls.map((c) => c.api)).toEqual(expect.arrayContaining(['ParticleEngine.stop', 'Zv3dPlayer.dispose', 'SpinePlayer.dispose']))
  })

  test('the 3D and Spine players wait for the page to finish parsing, and a missing module is said', async () => {
    const doc = sceneOf([
      node('scene3d', 'view', { scene3dPath: 'assets/3d/Room.zv3d' }),
      node('spine', 'hero', { spineSkeletonPath: 'assets/spine/Hero.json', spineAtlasPath: 'assets/spine/Hero.atlas' }),
    ])
    const result = compile(doc, { enable3d: true, enableSpine: true })
    runtime = installStubRuntime()
    runtime.run(result.script)
    Object.defineProperty(document, 'readyState', { value: 'loading', configurable: true })
    try {
      const mounted = runtime.mount(result.sceneName)
      await new Promise((r) => setTimeout(r, 0))
      expect(runtime.calls.map((c) => c.api)).not.toContain('new Zv3dPlayer')
      document.dispatchEvent(new Event('DOMContentLoaded'))
      await mounted
      expect(runtime.calls.map((c) => c.api)).toEqual(expect.arrayContaining(['new Zv3dPlayer', 'mountSpinePlayer']))
    } finally {
      delete (document as unknown as { readyState?: string }).readyState
    }

    runtime = installStubRuntime()
    const w = window as unknown as Record<string, unknown>
    delete w.Zv3dPlayer
    delete w.mountSpinePlayer
    const errors: unknown[] = []
    const spy = vi.spyOn(console, 'error').mockImplementation((m) => void errors.push(m))
    try {
      runtime.run(result.script)
      await runtime.mount(result.sceneName)
    } finally {
      spy.mockRestore()
    }
    expect(errors).toEqual([
      'The 3D module is not loaded; the 3D view "view" stays empty.',
      'The Spine module is not loaded; the Spine view "hero" stays empty.',
    ])
  })

  test('an animator track naming an unknown property stops the compile', () => {
    const a = node('animator', 'an', { animatedProperties: { clips: [{ id: 'c', name: 'c', properties: [{ id: 't', property: 'width', enabled: false, keyframes: [] }] }] } })
    expect(() => compile(sceneOf([a]))).toThrow('Unknown animatable property: width')
  })

  test('a clip whose only track is disabled gives no layer CSS and no autoplay; markers make a table', async () => {
    const clip = (id: string, enabled: boolean) => ({
      id,
      name: id,
      durationMs: 250,
      iterationCount: 'infinite',
      fillMode: 'forwards',
      properties: [{ id: 't', property: 'opacity', enabled, targetNodeId: null, keyframes: [] }],
      events: [{ id: 'e1', time: 0.5, handler: 'tick(3)' }, { id: 'e2', time: 0.7, handler: '' }],
    })
    const { result, scene } = await play(sceneOf([node('animator', 'an', { animatedProperties: { clips: [clip('c1', false)], defaultClipId: 'c1' } })]))
    expect(result.css).not.toContain('@keyframes')
    const el = scene.dom.an as HTMLElement & { __zvanimEvents: Record<string, { markers: unknown[] }> }
    expect(runtime.calls.some((c) => c.api === 'play')).toBe(false)
    expect(el.dataset.animatorClips).toBe('{"c1":"c1"}')
    expect(el.__zvanimEvents.c1).toMatchObject({ durationMs: 250, iterationCount: 'infinite' })
    expect(el.__zvanimEvents.c1.markers).toHaveLength(1)
  })

  test('sub-scenes attach in tree order, each after the previous one mounted; unmount reaches them', async () => {
    const order: string[] = []
    const subScript = (name: string) =>
      compile(sceneOf([], { script: `onEnter() { window.__order.push("${name} enter"); }, onExit() { window.__order.push("${name} exit"); },` }), { sceneName: name }).script
    ;(window as unknown as { __order: string[] }).__order = order
    const doc = sceneOf(
      [
        node('scene', 'first', { scenePath: 'assets/sub scenes/Alpha.zvsc', varValues: { v: 1 } }),
        node('container', 'wrap', {}, { children: [node('scene', 'second', { scenePath: 'assets/Beta.ZVSC' })] }),
        node('scene', 'third', { scenePath: 'assets/sub scenes/Alpha.zvsc' }),
      ],
      { script: 'onEnter() { window.__order.push("main enter"); }, onStart() { window.__order.push("main start"); }, onExit() { window.__order.push("main exit"); },' },
    )
    const result = compile(doc, { sceneName: 'main' })
    runtime = installStubRuntime()
    runtime.sources.alpha = subScript('alpha')
    runtime.sources.beta = subScript('beta')
    runtime.run(result.script)
    await runtime.mount('main')
    expect(runtime.calls.filter((c) => c.api === 'SceneManager.LoadScene').map((c) => c.args[0])).toEqual(['alpha', 'beta', 'alpha'])
    expect(order).toEqual(['main enter', 'alpha enter', 'beta enter', 'alpha enter', 'main start'])
    order.length = 0
    ;(runtime.scenes.main.onUnmounted as () => void).call(runtime.scenes.main)
    expect(order).toEqual(['main exit', 'alpha exit', 'beta exit'])
  })

  test('a sub-scene cycle that reached the game anyway leaves the inner instance empty instead of hanging', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const a = compile(sceneOf([node('scene', 'inst_b', { scenePath: 'B.zvsc' })]), { sceneName: 'a' })
    const b = compile(sceneOf([node('scene', 'inst_a', { scenePath: 'A.zvsc' })]), { sceneName: 'b' })
    runtime = installStubRuntime()
    runtime.sources.b = b.script
    runtime.run(a.script)
    const el = await runtime.mount('a')
    expect(el.querySelector('.scene-inst_b .scene-inst_a')?.children).toHaveLength(0)
    expect(error).toHaveBeenCalledWith('Sub-scene "a" contains itself; that instance stays empty.')
    error.mockRestore()
  })
})

describe('entries that are not nodes or clips', () => {
  const withChild = (child: unknown) => sceneOf([node('container', 'con-a', {}, { children: [child as SceneNode] })])
  const withClips = (clips: unknown[]) => sceneOf([node('animator', 'ani-a', { animatedProperties: { clips, defaultClipId: null } })])

  test.each<[string, { root: SceneNode }, string]>([
    ['a null child', withChild(null), 'node "con-a": children[0] is null, expected a node'],
    ['a child that is a list', withChild([]), 'node "con-a": children[0] is a list, expected a node'],
    ['a null clip', withClips([null]), 'animator "ani-a": clips[0] is null, expected a clip'],
    ['a clip whose tracks are text', withClips([{ id: 'c', name: 'c', properties: 'opacity' }]), 'animator "ani-a": clips[0].properties is text, expected a list'],
  ])('%s stops the compile with a message naming its place', (_what, doc, message) => {
    expect(() => compile(doc)).toThrow(message)
  })

  test('listing 3D and Spine references passes over them', () => {
    const doc = withChild(null)
    expect(list3dReferences(doc.root)).toEqual([])
    expect(listSpineReferences(doc.root)).toEqual([])
  })
})
