import { describe, expect, test } from 'vitest'
import type { SceneNode } from '../sceneTypes'
import { completeScript, type CompletionSources } from './scriptCompletion'
import { NODE_MEMBERS, SCRIPT_CATALOGUE } from './scriptCatalogue'

const node = (id: string, type: string, props: Record<string, unknown> = {}, children: SceneNode[] = []): SceneNode =>
  ({ id, name: id, type, props, children }) as unknown as SceneNode

const root = node('__root__', 'container', { sceneVars: [{ key: 'lives', type: 'number' }] }, [
  node('btn-play', 'button', { referenceable: true }),
  node('panel', 'container', {}, [node('title', 'text', { referenceable: true }), node('plain', 'text')]),
  node('anim-1', 'animator'),
  node('menu', 'scene', { scenePath: 'assets/sub scenes/Menu.zvsc' }),
])

const sources: CompletionSources = {
  root,
  script: 'onStart() {\n  this.vars.score += 1\n},',
  audioFiles: ['assets/audio/sfx/Click Soft.wav', 'assets/audio/sfx/Boom.ogg', 'assets/audio/music/Theme One.mp3', 'assets/images/click.png'],
  storeVariables: ['gold', 'goldMax', 'name'],
}

const labels = (before: string, explicit = false) => completeScript(before, explicit, sources)?.options.map((o) => o.label)

describe('completion by cursor context', () => {
  test.each<[string, string, string[]]>([
    ['after this.dom.', '  this.dom.', ['this.dom.btn_play', 'this.dom.title', 'this.dom.anim_1', 'this.dom.menu']],
    ['a partial key narrows the keys', '  dom.ti', ['dom.title']],
    ['sfx file names inside PlaySFX', 'AudioManager.PlaySFX("cl', ['click_soft']],
    ['music bus only inside PlayMusic', "AudioManager.PlayMusic('", ['theme_one']],
    ['StopMusic also takes music names', 'AudioManager.StopMusic("th', ['theme_one']],
    ['Store variable names inside Store.Get', 'x = Store.Get("go', ['gold', 'goldMax']],
    ['declared and inferred scene variables', 'this.vars.', ['this.vars.lives', 'this.vars.score']],
    ['the short form keeps its prefix', 'vars.sc', ['vars.score']],
    ['catalogue prefix, case-sensitive', 'SceneManager.Sw', ['SceneManager.SwitchScene']],
    ['lower case does not match a catalogue label', 'scenemanager.Sw', []],
  ])('%s', (_name, before, expected) => {
    expect(labels(before)).toEqual(expected)
  })

  test('node members follow a node reference, with the object path in front', () => {
    const result = completeScript('this.dom.btn_play.classList.t', false, sources)!
    expect(result.from).toBe(0)
    expect(result.options.map((o) => o.label)).toEqual(['this.dom.btn_play.classList.toggle("")'])
    expect(result.options[0].apply).toBe('this.dom.btn_play.classList.toggle("${}")')
    // An unknown partial offers every member rather than nothing.
    expect(completeScript('dom.title.zzz', false, sources)!.options).toHaveLength(NODE_MEMBERS.length)
    expect(labels('this.root.sty')).toContain('this.root.style.opacity')
  })

  test('details: DOM refs, inferred variables and audio buses', () => {
    const detail = (before: string) => completeScript(before, false, sources)!.options.map((o) => o.detail)
    expect(detail('this.dom.btn')).toEqual(['DOM node ref'])
    expect(detail('this.vars.')).toEqual(['number', 'inferred'])
    expect(detail('AudioManager.PlaySFX("b')).toEqual(['sfx'])
  })

  test('choosing an audio name closes the call', () => {
    const result = completeScript('AudioManager.PlaySFX("cl', false, sources)!
    expect(result.from).toBe('AudioManager.PlaySFX("'.length)
    expect(result.options[0].apply).toBe('click_soft");')
  })

  test('a name being typed is not offered as if the script used it', () => {
    const typing = { ...sources, script: 'onStart() { this.vars.sc }' }
    // Nothing starts with "sc" any more, so every real variable is offered instead.
    expect(completeScript('this.vars.sc', false, typing)!.options.map((o) => o.label)).toEqual(['this.vars.lives'])
  })

  test('no word offers nothing unless asked; asked, it offers the whole catalogue', () => {
    expect(completeScript('  x = ', false, sources)).toBeNull()
    expect(completeScript('  x = ', true, sources)!.options).toHaveLength(SCRIPT_CATALOGUE.length)
  })

  test('lifecycle entries insert a method with an empty body and a trailing comma', () => {
    const [entry] = completeScript('onSt', false, sources)!.options
    expect(entry).toMatchObject({ label: 'onStart', snippet: true, apply: 'onStart() {\n\t${}\n},' })
  })
})

describe('the catalogue', () => {
  test('every entry has a label, a kind and a detail, and no label repeats', () => {
    for (const entry of [...SCRIPT_CATALOGUE, ...NODE_MEMBERS]) {
      expect(entry.label).not.toBe('')
      expect(['function', 'variable']).toContain(entry.kind)
      expect(entry.detail).not.toBe('')
    }
    expect(new Set(SCRIPT_CATALOGUE.map((e) => e.label)).size).toBe(SCRIPT_CATALOGUE.length)
  })
})
