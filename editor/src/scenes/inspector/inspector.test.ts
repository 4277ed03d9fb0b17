import { describe, expect, test, vi } from 'vitest'
import { makeNode, NODE_TYPES } from '../nodeDefaults'
import { englishMessages, t } from '@/kit/catalogue'
import { normaliseVarKey, readField, setVarFileType, setVarType, typeGroups, visibleRows, writeField, type SceneVar } from './fields'
import {
  isAnimationRule,
  readAnimationRule,
  writeDelay,
  writeDirection,
  writeDuration,
  writeEasing,
  writeFillMode,
  writeRepeat,
} from './animationRule'
import { ANIMATION_PRESETS } from '@/kit/presets/animationPresets'
import { applyAnimationPreset } from './cssPresets'

/** The labels of the rows a node of a type shows with these props. */
function rowLabels(type: (typeof NODE_TYPES)[number]['type'], props: Record<string, unknown> = {}): string[] {
  const node = makeNode(type)
  Object.assign(node.props, props)
  return typeGroups(type).flatMap((g) => visibleRows(g, node.props).map((r) => r.label.replace('sceneInspector.', '')))
}

function lookup(key: string): unknown {
  return key.split('.').reduce<unknown>((o, k) => (o && typeof o === 'object' ? (o as Record<string, unknown>)[k] : undefined), englishMessages)
}

function leafKeys(area: string, node: unknown = lookup(area), prefix = area): string[] {
  if (typeof node === 'string') return [prefix]
  return Object.entries(node as Record<string, unknown>).flatMap(([k, v]) => leafKeys(area, v, `${prefix}.${k}`))
}

test('every text of the scene editor and inspector compiles and shows literally what it says', () => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
  const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {})
  const keys = [...leafKeys('sceneEditor'), ...leafKeys('sceneInspector')]
  const bad = keys.filter((key) => {
    const text = t(key, { n: 2, id: 'x', name: 'x', error: 'e', percent: 50 })
    return text === key || text.includes("{'")
  })
  expect(errors).not.toHaveBeenCalled()
  errors.mockRestore()
  warnings.mockRestore()
  expect(bad).toEqual([])
  expect(t('sceneInspector.placeholder.animationBody')).toBe('Body only - e.g. from { opacity:0 } to { opacity:1 }')
  expect(t('sceneEditor.convert.badName')).toBe('A file name cannot contain \\ / : * ? " | or angle brackets')
})

describe('inspector field mapping', () => {
  test('every label and option of every node type has an English text', () => {
    const missing: string[] = []
    for (const { type } of NODE_TYPES) {
      for (const group of typeGroups(type)) {
        if (typeof lookup(group.label) !== 'string') missing.push(group.label)
        for (const row of group.rows) {
          if (typeof lookup(row.label) !== 'string') missing.push(row.label)
          for (const field of row.fields) {
            const c = field.control
            if (c.kind === 'select') for (const o of c.options) if (!o.literal && typeof lookup(o.label) !== 'string') missing.push(o.label)
            if ((c.kind === 'handler' || c.kind === 'text') && c.placeholder && typeof lookup(c.placeholder) !== 'string') missing.push(c.placeholder)
          }
        }
      }
    }
    expect(missing).toEqual([])
  })

  test.each([
    ['image', {}, ['source', 'nineslice', 'objectFit', 'altText', 'flip', 'mask', 'nativeSize', 'draggable']],
    ['image', { nineslice: true }, ['source', 'nineslice', 'sliceTop', 'sliceRight', 'sliceBottom', 'sliceLeft', 'fillCenter', 'repeat', 'nativeSize', 'draggable']],
    ['image', { maskMode: 'add', draggable: true }, ['source', 'nineslice', 'objectFit', 'altText', 'flip', 'mask', 'maskTarget', 'nativeSize', 'draggable', 'dragGroup', 'returnIfInvalid']],
    ['container', {}, ['background', 'radius', 'overflow', 'border', 'mode', 'isDropZone']],
    ['container', { layout: 'grid', isDropZone: true }, ['background', 'radius', 'overflow', 'border', 'mode', 'padding', 'gap', 'alignItems', 'justify', 'columns', 'isDropZone', 'acceptGroups', 'onDrop', 'highlightOnHover']],
    ['container', { layout: 'row' }, ['background', 'radius', 'overflow', 'border', 'mode', 'padding', 'gap', 'alignItems', 'justify', 'wrap', 'isDropZone']],
    ['button', { action: 'changeScene' }, ['normal', 'hover', 'press', 'nativeSize', 'objectFit', 'action', 'scene']],
    ['button', { action: 'runAction' }, ['normal', 'hover', 'press', 'nativeSize', 'objectFit', 'action', 'event']],
    ['particles', { loop: false, spawnShape: 'circle', sprite: 'assets/images/dot.png' }, [
      'autoplay', 'loop', 'burstCount', 'maxParticles',
      'spawnShape', 'spawnRadius', 'spawnOffset', 'direction', 'spread', 'speed', 'gravity', 'noise', 'lifetime', 'rotationSpeed',
      'sprite', 'size', 'opacity', 'blendMode',
    ]],
    ['particles', {}, [
      'autoplay', 'loop', 'prewarm', 'emissionRate', 'maxParticles',
      'spawnShape', 'spawnSize', 'spawnOffset', 'direction', 'spread', 'speed', 'gravity', 'noise', 'lifetime', 'rotationSpeed',
      'sprite', 'size', 'opacity', 'colour', 'blendMode',
    ]],
    ['textinput', { multiline: true }, ['placeholderText', 'default', 'multiline', 'font', 'size', 'colour', 'placeholderColour', 'overflow', 'disabled', 'onChange']],
  ] as const)('a %s with %j shows its rows', (type, props, expected) => {
    expect(rowLabels(type, props)).toEqual(expected)
  })

  test('handler fields store their cleaned form; file pickers store "" when emptied; numbers never store NaN', () => {
    const node = makeNode('button')
    const handler = { kind: 'handler', placeholder: '' } as const
    writeField(node, 'actionTarget', handler, ' select  slot(2)! ')
    expect(node.props.actionTarget).toBe('_select_slot(2)_')
    writeField(node, 'src', { kind: 'file', fileKind: 'image' }, undefined)
    expect(node.props.src).toBe('')
    writeField(node, 'fontSize', { kind: 'number', min: 0, max: 1, step: 1 }, 'abc')
    expect(node.props.fontSize).toBe(0)
    const image = makeNode('image')
    writeField(image, 'maskTargetId', { kind: 'maskTarget' }, '')
    expect(image.props.maskTargetId).toBeNull()
    expect(readField(image, 'draggable', { kind: 'toggle' })).toBe(false)
  })

  test('scene variables: typed keys are cleaned; a new type or file type resets the default', () => {
    expect(normaliseVarKey('player  name!?-2')).toBe('player_name-2')
    const v: SceneVar = { key: 'x', type: 'string', default: 'hello' }
    setVarType(v, 'bool')
    expect(v).toEqual({ key: 'x', type: 'bool', default: false })
    setVarType(v, 'file')
    expect(v).toEqual({ key: 'x', type: 'file', default: '', fileType: 'chapter' })
    v.default = 'assets/chapters/a.zvcp'
    setVarFileType(v, 'image')
    expect(v).toEqual({ key: 'x', type: 'file', default: '', fileType: 'image' })
  })

  test('an animation preset adds its keyframes once and its rule once', () => {
    const animations = [{ key: 'fade-in', animation: 'custom' }]
    const rules: string[] = []
    applyAnimationPreset(animations, rules, ANIMATION_PRESETS[0])
    applyAnimationPreset(animations, rules, ANIMATION_PRESETS[0])
    applyAnimationPreset(animations, rules, ANIMATION_PRESETS[6])
    expect(animations.map((a) => a.key)).toEqual(['fade-in', 'bounce'])
    expect(animations[0].animation).toBe('custom')
    expect(rules).toEqual(['animation: fade-in 1s ease forwards', 'animation: bounce 0.6s ease infinite'])
  })
})

describe('the animation-rule editor', () => {
  test.each([
    ['animation: fade-in 1s ease forwards', { easing: [0.25, 0.1, 0.25, 1], duration: 1, delay: 0, repeat: 1, direction: 'normal', fillMode: 'forwards' }],
    ['animation: spin 500ms cubic-bezier(0.1, 0.2, 0.3, 1.4) 0.2s 3 alternate-reverse both;', { easing: [0.1, 0.2, 0.3, 1.4], duration: 0.5, delay: 0.2, repeat: 3, direction: 'alternate-reverse', fillMode: 'both' }],
    ['animation: bounce2 2s ease-in-out infinite', { easing: [0.42, 0, 0.58, 1], duration: 2, delay: 0, repeat: 'infinite', direction: 'normal', fillMode: 'none' }],
    ['transition: all 0.3s linear', { easing: [0, 0, 1, 1], duration: 0.3, delay: 0, repeat: 1 }],
    ['animation: x-3s', { easing: [0.42, 0, 0.58, 1], duration: 0, repeat: 1 }],
  ])('reads %j', (rule, expected) => {
    expect(readAnimationRule(rule)).toMatchObject(expected)
  })

  test('values replace their tokens in place, or are added before the final ";"', () => {
    const rule = 'animation: fade-in 1s ease forwards;'
    expect(writeEasing(rule, [0.1234, 0, 1, 1])).toBe('animation: fade-in 1s cubic-bezier(0.123, 0, 1, 1) forwards;')
    expect(writeDuration(rule, 2.5)).toBe('animation: fade-in 2.5s ease forwards;')
    expect(writeDelay(rule, 0.4)).toBe('animation: fade-in 1s ease forwards 0.4s;')
    expect(writeRepeat(rule, 'infinite')).toBe('animation: fade-in 1s ease forwards infinite;')
    expect(writeRepeat('animation: a 1s 3 ease', 5)).toBe('animation: a 1s 5 ease')
    expect(writeRepeat('animation: a 1s infinite', 2)).toBe('animation: a 1s 2')
    expect(writeDirection(rule, 'alternate')).toBe('animation: fade-in 1s ease forwards alternate;')
    expect(writeFillMode(rule, 'both')).toBe('animation: fade-in 1s ease both;')
  })

  test('a delay without any duration first adds "1s"', () => {
    expect(writeDelay('animation: pulse', 0.5)).toBe('animation: pulse 1s 0.5s')
  })

  test.each([
    ['animation: x 1s', true],
    ['Transition : all 1s', true],
    ['animation-timing-function: linear', true],
    ['animation-name: x', false],
    ['opacity: 0.5', false],
  ])('%j gets the editor: %s', (rule, expected) => {
    expect(isAnimationRule(rule)).toBe(expected)
  })
})
