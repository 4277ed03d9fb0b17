// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest'
import { sceneBuilder } from './sceneBuilder'
import { installStubRuntime } from '../testing/sceneRuntimeStub'
import { makeNode } from '../nodeDefaults'
import type { SceneNode } from '../sceneTypes'
import { isContainedCss } from './cssText'
import { sceneRuntimeName, subSceneName } from './names'

// Author text must reach the running game as data: never end a string early, never run as code,
// never end an inline script element, never break out of a CSS declaration. (The escapers' own
// table of cases is in kit/gameText.test.ts; these check a whole compiled scene.)
const HOSTILE = [
  'quote " and backslash \\ end',
  "single ' quote",
  '</script><script>globalThis.__pwned = "tag"</script>',
  'line\u2028separator\u2029paragraph',
  'back`tick ${globalThis.__pwned = "tpl"} \\${x}',
  '"); globalThis.__pwned = "dq"; ("',
  "'); globalThis.__pwned = 'sq'; ('",
  'new\nline and\r\nwindows',
  '*/ globalThis.__pwned = "comment"; /*',
  '\\u0041 looks escaped',
  '<!-- html comment',
]

const pwned = () => (globalThis as { __pwned?: unknown }).__pwned

function node(type: string, id: string, props: Record<string, unknown> = {}, over: Partial<SceneNode> = {}): SceneNode {
  const n = makeNode(type as never)
  return { ...n, id, name: id, props: { ...n.props, ...props }, ...over }
}

afterEach(() => {
  delete (globalThis as { __pwned?: unknown }).__pwned
  document.body.innerHTML = ''
})

describe('hostile author values in a compiled scene', () => {
  test.each(HOSTILE)('%j stays data in every field', async (s) => {
    const clips = { clips: [{ id: 'c1', name: s, properties: [], events: [], durationMs: 100, iterationCount: 1, fillMode: 'forwards' }], defaultClipId: 'c1' }
    const doc = {
      root: {
        ...makeNode('container'),
        id: '__root__',
        props: { sceneVars: [{ key: 'v', type: 'string', default: s }], script: 'picked(...a) { this.picked = a; },' },
        children: [
          node('text', 'txt', { content: s }, { name: s }),
          node('image', 'img', { src: 'a.png', alt: s, draggable: true, dragGroup: s }),
          node('container', 'zone', { isDropZone: true, acceptGroups: s }),
          node('button', 'go', { action: 'changeScene', actionTarget: s }),
          node('checkbox', 'cb', { label: s, color: s, fontFamily: s }),
          node('textinput', 'ti', { placeholder: s, value: s, multiline: true, fontFamily: s }),
          node('animator', 'an', { animatedProperties: clips }),
          node('particles', 'px', { colorStart: s }),
          node('scene', 'inst', { scenePath: 'assets/Sub.zvsc', varValues: { [s]: s } }),
          node('container', 'ev', { events: [{ event: s, handler: 'picked' }] }),
          node('spine', 'sp', { spineSkeletonPath: 'a.skel', spineAtlasPath: 'a.atlas', animation: s, backgroundColor: s }),
        ],
      },
    }
    const sceneName = `scene ${s}`
    const { script } = sceneBuilder(doc, { sceneName, enableSpine: true })
    expect(script).not.toMatch(/<\/script/i)
    expect(() => new Function(script)).not.toThrow()

    const runtime = installStubRuntime()
    runtime.sources.sub = sceneBuilder({ root: { ...makeNode('container'), id: '__root__', props: {}, children: [] } }, { sceneName: 'sub' }).script
    runtime.run(script)
    const name = sceneRuntimeName(sceneName)
    expect(Object.keys(runtime.scenes)).toContain(name)
    const el = await runtime.mount(name)
    const scene = runtime.scenes[name] as Record<string, unknown>
    const q = <T extends HTMLElement>(id: string) => el.querySelector(`.scene-${id}`) as T

    expect(pwned()).toBeUndefined()
    expect(scene.vars).toEqual({ v: s })
    expect(q('txt').textContent).toBe(s)
    expect(q<HTMLImageElement>('img').alt).toBe(s)
    expect(q('cb').querySelector('span')?.textContent).toBe(s)
    expect(q<HTMLTextAreaElement>('ti').placeholder).toBe(s)
    expect(q<HTMLTextAreaElement>('ti').value.replace(/\r\n?/g, '\n')).toBe(s.replace(/\r\n?/g, '\n'))
    expect(JSON.parse(q('an').dataset.animatorClips ?? '')).toEqual({ [s]: 'c1' })
    const args = (api: string) => runtime.calls.find((c) => c.api === api)?.args[1]
    expect(args('DragDropManager.registerDraggable')).toMatchObject({ dragGroup: s })
    expect(args('DragDropManager.registerDropZone')).toMatchObject({ acceptGroups: s })
    expect(runtime.calls.find((c) => c.api === 'new ParticleEngine')?.args[0]).toMatchObject({ colorStart: s })
    expect(runtime.calls.find((c) => c.api === 'mountSpinePlayer')?.args[0]).toMatchObject({ animation: s, backgroundColor: s })
    expect((runtime.scenes.sub as { vars: unknown }).vars).toEqual({ [s]: s })
    q('go').click()
    expect(runtime.calls.find((c) => c.api === 'SceneManager.SwitchScene')?.args).toEqual([s])
    q('ev').dispatchEvent(new Event(s))
    expect(scene.picked).toHaveLength(1)
    expect(pwned()).toBeUndefined()
  })

  test('scene and sub-scene names that are not identifiers still load', async () => {
    const runtime = installStubRuntime()
    const inner = sceneBuilder({ root: { ...makeNode('container'), id: '__root__', props: { script: 'onEnter() { this.entered = true; },' }, children: [] } }, { sceneName: '2nd-panel' })
    runtime.sources[inner.sceneName] = inner.script
    const outer = sceneBuilder(
      { root: { ...makeNode('container'), id: '__root__', props: {}, children: [node('scene', 'inst', { scenePath: 'assets/sub scenes/2nd-Panel.zvsc' })] } },
      { sceneName: 'class' },
    )
    expect(subSceneName('assets/sub scenes/2nd-Panel.zvsc')).toBe('2nd-panel')
    runtime.run(outer.script)
    await runtime.mount('class')
    expect((runtime.scenes['2nd-panel'] as { entered?: boolean }).entered).toBe(true)
  })

  test('node IDs from hand-edited files that are not identifiers keep the script loading', async () => {
    const runtime = installStubRuntime()
    // (IDs with quotes are covered in Chromium: this DOM stand-in cannot look such class names up.)
    const ids = ['1st', 'class', 'root', 'style', 'a b', 'a-b', 'a_b', 'document', 'ü.ber']
    const { script, warnings } = sceneBuilder(
      { root: { ...makeNode('container'), id: '__root__', props: {}, children: ids.map((id) => node('container', id, { referenceable: true })) } },
      { sceneName: 'ids' },
    )
    runtime.run(script)
    const el = await runtime.mount('ids')
    const dom = (runtime.scenes.ids as { dom: Record<string, HTMLElement> }).dom
    const rendered = [...el.querySelectorAll<HTMLElement>('[data-node-id]')].map((e) => e.dataset.nodeId)
    expect(rendered).toEqual(['__root__', ...ids].slice(1))
    expect(dom['1st'].dataset.nodeId).toBe('1st')
    expect(dom.root).toBe(el)
    expect(dom.a_b.dataset.nodeId).toBe('a b')
    expect(warnings).toEqual([
      'Node "root": its DOM key "root" is already taken, so it is not in this.dom.',
      'Node "a-b": its DOM key "a_b" is already taken, so it is not in this.dom.',
      'Node "a_b": its DOM key "a_b" is already taken, so it is not in this.dom.',
    ])
  })
})

describe('hostile CSS values', () => {
  const ESCAPES = [
    'red; } body { display: none; } .x {',
    'red } body { display: none',
    "url('x.png'); } body { display: none",
    '"unterminated',
    'red /* open comment',
    'red \\',
    'calc(1px',
    '</style><script>globalThis.__pwned = 1</script>',
  ]

  test('values that would leave their declaration are left out, the rest of the sheet stays whole', () => {
    for (const bad of ESCAPES) {
      const { css, warnings } = sceneBuilder(
        {
          root: {
            ...makeNode('container'),
            id: '__root__',
            props: { bgColor: bad, css: [bad], groups: [{ selector: bad, css: ['color: red'] }], animations: [{ key: 'k', animation: bad }], states: [{ name: bad, css: ['color: red'] }] },
            children: [
              node('container', 'c', { background: bad, css: [bad, 'color: blue'], borderWidth: 1, borderColor: bad }),
              node('text', 't', { color: bad, fontFamily: bad, textAlign: bad }),
              node('image', 'i', { src: bad, nineslice: true, borderRepeat: bad }),
              node('textinput', 'ti', { fontFamily: bad, placeholderColor: bad, color: bad }),
              node('button', 'b', { src: bad, objectFit: bad }),
            ],
          },
        },
        { sceneName: 's', styles: [{ key: 'x', font: bad }] },
      )
      expect(isContainedCss(css, { blocks: true }), bad).toBe(true)
      // Outside strings and escapes, no rule for anything but this scene's own classes may appear.
      const bare = css.replace(/\\.|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'/g, '')
      expect(bare, bad).not.toMatch(/body\s*\{/)
      expect(css, bad).not.toMatch(/<\/style/i)
      expect(css).toContain('color: blue;')
      expect(warnings.length, bad).toBeGreaterThan(0)
    }
  })

  test('paths and font names with quotes become CSS strings', () => {
    const { css } = sceneBuilder(
      {
        root: {
          ...makeNode('container'),
          id: '__root__',
          props: { bgImage: 'assets/it\'s "here".png' },
          children: [node('textinput', 'ti', { fontFamily: 'My "Font"' })],
        },
      },
      { sceneName: 's' },
    )
    expect(css).toContain('background-image: url("assets/it\'s_\\"here\\".png");')
    expect(css).toContain('font-family: "My \\"Font\\"", sans-serif;')
  })
})
