import type { NodeProps, SceneNode } from '../sceneTypes'
import { normaliseHandlerField } from '../handlerRef'

// What the inspector shows for each node type: groups of labelled rows, each row one or two fields
// with the control that edits them. Labels are catalogue keys under "sceneInspector.". The views
// render these descriptions; writing a value goes through `writeField`, which applies the value rules.

export type FileKindOption =
  | 'image'
  | 'audio'
  | 'video'
  | 'scene'
  | 'subscene'
  | 'sceneScript'
  | 'scene3d'
  | 'spineSkeleton'
  | 'spineAtlas'
  | 'chapter'
  | 'character'

export interface Option {
  value: string | number
  /** Catalogue key of the label, or the text itself when `literal`. */
  label: string
  literal?: boolean
}

export type Control =
  | { kind: 'number'; min: number; max: number; step: number; decimals?: number; unit?: string; limits?: (p: NodeProps) => { min: number; max: number; step: number } }
  | { kind: 'toggle'; invert?: boolean }
  | { kind: 'select'; options: Option[] }
  | { kind: 'colour'; gradient?: boolean }
  | { kind: 'text'; placeholder?: string; lines?: number }
  | { kind: 'handler'; placeholder: string }
  | { kind: 'file'; fileKind: FileKindOption }
  | { kind: 'font' }
  | { kind: 'styleKey' }
  | { kind: 'align' }
  | { kind: 'flip' }
  | { kind: 'maskTarget' }
  | { kind: 'sceneTarget' }
  | { kind: 'nativeSize' }
  | { kind: 'spineAnimation' }

export interface FieldSpec {
  prop: string
  control: Control
}

export interface RowSpec {
  /** Catalogue key of the row label. */
  label: string
  fields: FieldSpec[]
  /** Shown between two fields. */
  joiner?: '×' | '→'
  when?: (p: NodeProps) => boolean
}

export interface GroupSpec {
  /** Catalogue key of the group label (also the key its open state is remembered by). */
  label: string
  rows: RowSpec[]
  closed?: boolean
  /** A group drawn by its own view instead of rows. */
  custom?: 'animator' | 'sceneInstance'
}

const k = (key: string) => `sceneInspector.${key}`
const opt = (value: string | number, key: string): Option => ({ value, label: k(key) })
const lit = (value: string): Option => ({ value, label: value, literal: true })
const row = (label: string, prop: string, control: Control, when?: RowSpec['when']): RowSpec => ({ label: k(label), fields: [{ prop, control }], when })
const num = (min: number, max: number, step = 1, extra: Partial<Extract<Control, { kind: 'number' }>> = {}): Control => ({ kind: 'number', min, max, step, ...extra })
const pair = (label: string, a: string, b: string, control: Control, joiner: '×' | '→', when?: RowSpec['when']): RowSpec => ({
  label: k(label),
  fields: [
    { prop: a, control },
    { prop: b, control },
  ],
  joiner,
  when,
})
const toggle: Control = { kind: 'toggle' }
const file = (fileKind: FileKindOption): Control => ({ kind: 'file', fileKind })
const handler = (placeholder: string): Control => ({ kind: 'handler', placeholder: k(placeholder) })

const FONT_WEIGHTS = [opt(300, 'weightOption.light'), opt(400, 'weightOption.regular'), opt(600, 'weightOption.semiBold'), opt(700, 'weightOption.bold'), opt(900, 'weightOption.black')]
const fitOptions = (...values: string[]) => values.map(lit)

export function typeGroups(type: string): GroupSpec[] {
  switch (type) {
    case 'text':
      return [
        {
          label: k('group.text'),
          rows: [
            row('textStyle', 'styleKey', { kind: 'styleKey' }),
            row('content', 'content', { kind: 'text', lines: 4 }),
            row('font', 'fontFamily', { kind: 'font' }),
            row('size', 'fontSize', num(4, 200)),
            row('weight', 'fontWeight', { kind: 'select', options: FONT_WEIGHTS }),
            row('style', 'fontStyle', { kind: 'select', options: [opt('normal', 'fontStyle.normal'), opt('italic', 'fontStyle.italic')] }),
            row('colour', 'color', { kind: 'colour' }),
            row('align', 'textAlign', { kind: 'align' }),
            row('lineHeight', 'lineHeight', num(0.5, 3, 0.05)),
            row('letterSpacing', 'letterSpacing', num(-0.5, 1, 0.01, { unit: 'em' })),
          ],
        },
      ]
    case 'image': {
      const nine = (p: NodeProps) => p.nineslice === true
      const plain = (p: NodeProps) => p.nineslice !== true
      return [
        {
          label: k('group.image'),
          rows: [
            row('source', 'src', file('image')),
            row('nineslice', 'nineslice', toggle),
            row('sliceTop', 'sliceTop', num(0, 200, 1, { unit: 'px' }), nine),
            row('sliceRight', 'sliceRight', num(0, 200, 1, { unit: 'px' }), nine),
            row('sliceBottom', 'sliceBottom', num(0, 200, 1, { unit: 'px' }), nine),
            row('sliceLeft', 'sliceLeft', num(0, 200, 1, { unit: 'px' }), nine),
            row('fillCenter', 'fill', toggle, nine),
            row('repeat', 'borderRepeat', { kind: 'select', options: [opt('stretch', 'borderRepeat.stretch'), opt('repeat', 'borderRepeat.repeat'), opt('round', 'borderRepeat.round')] }, nine),
            row('objectFit', 'objectFit', { kind: 'select', options: fitOptions('contain', 'cover', 'fill', 'none', 'scale-down', 'tile') }, plain),
            row('altText', 'alt', { kind: 'text' }, plain),
            row('flip', 'flipH', { kind: 'flip' }, plain),
            row('mask', 'maskMode', { kind: 'select', options: [opt('none', 'maskMode.none'), opt('add', 'maskMode.add'), opt('exclude', 'maskMode.exclude')] }, plain),
            row('maskTarget', 'maskTargetId', { kind: 'maskTarget' }, (p) => plain(p) && (p.maskMode === 'add' || p.maskMode === 'exclude')),
            row('nativeSize', 'src', { kind: 'nativeSize' }),
          ],
        },
        {
          label: k('group.dragDrop'),
          rows: [
            row('draggable', 'draggable', toggle),
            row('dragGroup', 'dragGroup', { kind: 'text', placeholder: k('placeholder.dragGroup') }, (p) => p.draggable === true),
            row('returnIfInvalid', 'dragReturnOnInvalidDrop', toggle, (p) => p.draggable === true),
          ],
        },
      ]
    }
    case 'container': {
      const laid = (p: NodeProps) => typeof p.layout === 'string' && p.layout !== 'none' && p.layout !== ''
      return [
        {
          label: k('group.container'),
          rows: [
            row('background', 'background', { kind: 'colour', gradient: true }),
            row('radius', 'borderRadius', num(0, 200, 1, { unit: 'px' })),
            row('overflow', 'overflow', { kind: 'select', options: [opt('visible', 'overflowOption.visible'), opt('hidden', 'overflowOption.hidden')] }),
            {
              label: k('border'),
              fields: [
                { prop: 'borderWidth', control: num(0, 50, 1, { unit: 'px' }) },
                { prop: 'borderColor', control: { kind: 'colour' } },
              ],
            },
          ],
        },
        {
          label: k('group.layout'),
          closed: true,
          rows: [
            row('mode', 'layout', { kind: 'select', options: [opt('none', 'layout.none'), opt('row', 'layout.row'), opt('column', 'layout.column'), opt('grid', 'layout.grid')] }),
            row('padding', 'padding', num(0, 200, 1, { unit: 'px' }), laid),
            row('gap', 'gap', num(0, 200, 1, { unit: 'px' }), laid),
            row(
              'alignItems',
              'alignItems',
              { kind: 'select', options: [opt('flex-start', 'alignOption.start'), opt('center', 'alignOption.center'), opt('flex-end', 'alignOption.end'), opt('stretch', 'alignOption.stretch')] },
              laid,
            ),
            row(
              'justify',
              'justifyContent',
              {
                kind: 'select',
                options: [
                  opt('flex-start', 'alignOption.start'),
                  opt('center', 'alignOption.center'),
                  opt('flex-end', 'alignOption.end'),
                  opt('space-between', 'alignOption.spaceBetween'),
                  opt('space-around', 'alignOption.spaceAround'),
                  opt('space-evenly', 'alignOption.spaceEvenly'),
                ],
              },
              laid,
            ),
            row('wrap', 'wrap', toggle, (p) => laid(p) && p.layout !== 'grid'),
            row('columns', 'gridColumns', num(1, 12), (p) => p.layout === 'grid'),
          ],
        },
        {
          label: k('group.dropZone'),
          rows: [
            row('isDropZone', 'isDropZone', toggle),
            row('acceptGroups', 'acceptGroups', { kind: 'text', placeholder: k('placeholder.acceptGroups') }, (p) => p.isDropZone === true),
            row('onDrop', 'onDropAction', handler('placeholder.action'), (p) => p.isDropZone === true),
            row('highlightOnHover', 'highlightOnHover', toggle, (p) => p.isDropZone === true),
          ],
        },
      ]
    }
    case 'animator':
      return [{ label: k('group.animation'), rows: [], custom: 'animator' }]
    case 'button':
      return [
        {
          label: k('group.button'),
          rows: [
            row('normal', 'src', file('image')),
            row('hover', 'hoverSrc', file('image')),
            row('press', 'pressSrc', file('image')),
            row('nativeSize', 'src', { kind: 'nativeSize' }),
            row('objectFit', 'objectFit', { kind: 'select', options: fitOptions('contain', 'cover', 'fill') }),
            row('action', 'action', { kind: 'select', options: [opt('none', 'buttonAction.none'), opt('changeScene', 'buttonAction.changeScene'), opt('runAction', 'buttonAction.runAction')] }),
            row('scene', 'actionTarget', { kind: 'sceneTarget' }, (p) => p.action === 'changeScene'),
            row('event', 'actionTarget', handler('placeholder.action'), (p) => p.action === 'runAction'),
          ],
        },
      ]
    case 'video':
      return [
        {
          label: k('group.video'),
          rows: [
            row('source', 'src', file('video')),
            row('autoplay', 'autoplay', toggle),
            row('loop', 'loop', toggle),
            row('objectFit', 'objectFit', { kind: 'select', options: fitOptions('contain', 'cover', 'fill') }),
          ],
        },
      ]
    case 'particles':
      return [
        {
          label: k('group.emission'),
          rows: [
            row('autoplay', 'autoplay', toggle),
            row('loop', 'loop', toggle),
            row('prewarm', 'prewarm', toggle, (p) => p.loop !== false),
            row('emissionRate', 'emissionRate', num(0, 1000), (p) => p.loop !== false),
            row('burstCount', 'burstCount', num(1, 1000), (p) => p.loop === false),
            row('maxParticles', 'maxParticles', num(1, 5000)),
          ],
        },
        {
          label: k('group.motion'),
          rows: [
            row('spawnShape', 'spawnShape', { kind: 'select', options: [opt('rect', 'spawnShapeOption.rect'), opt('circle', 'spawnShapeOption.circle'), opt('point', 'spawnShapeOption.point')] }),
            row('spawnRadius', 'spawnRadius', num(0, 100, 1, { unit: '%' }), (p) => p.spawnShape === 'circle'),
            pair('spawnSize', 'spawnWidth', 'spawnHeight', num(0, 100, 1, { unit: '%' }), '×', (p) => p.spawnShape !== 'circle' && p.spawnShape !== 'point'),
            pair('spawnOffset', 'spawnOffsetX', 'spawnOffsetY', num(0, 100, 1, { unit: '%' }), '×'),
            row('direction', 'direction', num(-360, 360, 1, { unit: '°' })),
            row('spread', 'spread', num(0, 360, 1, { unit: '°' })),
            pair('speed', 'speedMin', 'speedMax', num(0, 2000), '→'),
            row('gravity', 'gravity', num(-2000, 2000)),
            row('noise', 'noise', num(0, 500)),
            pair('lifetime', 'lifetimeMin', 'lifetimeMax', num(0, 20000, 50, { unit: 'ms' }), '→'),
            row('rotationSpeed', 'rotationSpeed', num(-1000, 1000, 1, { unit: '°/s' })),
          ],
        },
        {
          label: k('group.appearance'),
          rows: [
            row('sprite', 'sprite', file('image')),
            pair('size', 'sizeStart', 'sizeEnd', num(0, 500), '→'),
            pair('opacity', 'opacityStart', 'opacityEnd', num(0, 1, 0.05), '→'),
            pair('colour', 'colorStart', 'colorEnd', { kind: 'colour' }, '→', (p) => !p.sprite),
            row('blendMode', 'blendMode', { kind: 'select', options: [opt('normal', 'blendModeOption.normal'), opt('add', 'blendModeOption.add')] }),
          ],
        },
      ]
    case 'slider': {
      const valueLimits = (p: NodeProps) => {
        const min = Number(p.min ?? 0)
        const max = Number(p.max ?? 100)
        const step = Number(p.step ?? 1)
        return { min: Number.isFinite(min) ? min : 0, max: Number.isFinite(max) ? max : 100, step: step > 0 ? step : 1 }
      }
      return [
        {
          label: k('group.slider'),
          rows: [
            row('min', 'min', num(-100, 100)),
            row('max', 'max', num(-100, 100)),
            row('default', 'value', num(0, 100, 1, { limits: valueLimits })),
            row('step', 'step', num(0, 100)),
            row('trackImage', 'trackSrc', file('image')),
            row('handleImage', 'handleSrc', file('image')),
            row('fillImage', 'fillSrc', file('image')),
            row('onChange', 'action', { kind: 'text', placeholder: k('placeholder.onSliderChange') }),
            row('onChangeEnd', 'actionEnd', { kind: 'text', placeholder: k('placeholder.onSliderChangeEnd') }),
          ],
        },
      ]
    }
    case 'checkbox':
      return [
        {
          label: k('group.checkbox'),
          rows: [
            row('label', 'label', { kind: 'text' }),
            row('default', 'checked', toggle),
            row('font', 'fontFamily', { kind: 'font' }),
            row('size', 'fontSize', num(4, 200)),
            row('colour', 'color', { kind: 'colour' }),
            row('boxImage', 'checkboxSrc', file('image')),
            row('tickImage', 'tickSrc', file('image')),
            row('boxSize', 'boxSize', num(4, 200)),
            row('disabled', 'disabled', toggle),
            row('onChange', 'changeAction', handler('placeholder.onCheckboxChange')),
          ],
        },
      ]
    case 'textinput':
      return [
        {
          label: k('group.textInput'),
          rows: [
            row('placeholderText', 'placeholder', { kind: 'text' }),
            { label: k('default'), fields: [{ prop: 'value', control: { kind: 'text' } }], when: (p) => p.multiline !== true },
            { label: k('default'), fields: [{ prop: 'value', control: { kind: 'text', lines: 4 } }], when: (p) => p.multiline === true },
            row('multiline', 'multiline', toggle),
            row('font', 'fontFamily', { kind: 'font' }),
            row('size', 'fontSize', num(4, 200)),
            row('colour', 'color', { kind: 'colour' }),
            row('placeholderColour', 'placeholderColor', { kind: 'colour' }),
            row(
              'overflow',
              'overflow',
              { kind: 'select', options: [opt('hidden', 'overflowOption.hidden'), opt('visible', 'overflowOption.visible'), opt('scroll', 'overflowOption.scroll'), opt('auto', 'overflowOption.auto')] },
            ),
            row('disabled', 'disabled', toggle),
            row('onChange', 'changeAction', handler('placeholder.onTextInputChange')),
          ],
        },
      ]
    case 'scene':
      return [{ label: k('group.sceneInstance'), rows: [], custom: 'sceneInstance' }]
    case 'scene3d':
      return [{ label: k('group.scene3d'), rows: [row('scene3d', 'scene3dPath', file('scene3d'))] }]
    case 'spine':
      return [
        {
          label: k('group.spine'),
          rows: [
            row('skeletonFile', 'spineSkeletonPath', file('spineSkeleton')),
            row('atlasFile', 'spineAtlasPath', file('spineAtlas')),
            row('animation', 'animation', { kind: 'spineAnimation' }),
            row('loop', 'loop', toggle),
            row('backgroundColour', 'backgroundColor', { kind: 'colour' }),
          ],
        },
      ]
    default:
      return []
  }
}

/** The rows of a group that the node's current props show. */
export function visibleRows(group: GroupSpec, props: NodeProps): RowSpec[] {
  return group.rows.filter((r) => !r.when || r.when(props))
}

/** The value a control shows for a prop, from the prop or the type's default. */
export function readField(node: SceneNode, prop: string, control: Control): unknown {
  const v = node.props[prop]
  if (control.kind === 'toggle') return control.invert ? v === false : v === true
  if (control.kind === 'number') return typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0
  return v
}

/**
 * Writes one field. Handler fields keep only their stored form (whitespace runs as "_", nothing but
 * letters, digits, "_" and brackets); an emptied file picker stores the empty string.
 */
export function writeField(node: SceneNode, prop: string, control: Control, value: unknown): void {
  switch (control.kind) {
    case 'handler':
      node.props[prop] = normaliseHandlerField(String(value ?? ''))
      return
    case 'file':
      node.props[prop] = typeof value === 'string' ? value : ''
      return
    case 'number': {
      const n = typeof value === 'number' ? value : Number(value)
      node.props[prop] = Number.isFinite(n) ? n : 0
      return
    }
    case 'toggle':
      node.props[prop] = control.invert ? !value : !!value
      return
    case 'maskTarget':
      node.props[prop] = value ? String(value) : null
      return
    default:
      node.props[prop] = value
  }
}

// ---- the root's scene variables -------------------------------------------------------------------

export type SceneVarType = 'string' | 'number' | 'bool' | 'file'

export interface SceneVar {
  key: string
  type: SceneVarType
  fileType?: string
  default?: unknown
}

/** A typed variable key: letters, digits, "_", "-" and spaces; whitespace runs become "_". */
export function normaliseVarKey(text: string): string {
  return text.replace(/[^A-Za-z0-9_\- \t]/g, '').replace(/\s+/g, '_')
}

/** Changing the type resets the default: false for "bool", empty otherwise. */
export function setVarType(variable: SceneVar, type: SceneVarType): void {
  variable.type = type
  variable.default = type === 'bool' ? false : ''
  if (type === 'file') variable.fileType = variable.fileType ?? 'chapter'
  else delete variable.fileType
}

export function setVarFileType(variable: SceneVar, fileType: string): void {
  variable.fileType = fileType
  variable.default = ''
}
