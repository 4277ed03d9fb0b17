import type { SceneDraft } from '../sceneKit'
import type { NodeEvent, SceneNode } from '../../../editor/src/scenes/sceneTypes'

// The look shared by every screen of "Basic Template": night-blue panels with amber edges, cream
// text in JetBrains Mono, and the project paths of the pictures they use.

export const COLOURS = {
  ink: '#1b2134',
  cream: '#f4ead7',
  amber: '#e9b44c',
  dimCream: 'rgba(244, 234, 215, 0.55)',
}

export const FONT = 'JetBrainsMono-400'
export const FONT_BOLD = 'JetBrainsMono-700'

export const PATHS = {
  panel: 'assets/images/ui/Panel.png',
  nameBox: 'assets/images/ui/Name Box.png',
  button: 'assets/images/ui/Button.png',
  icon: 'assets/images/Icon.png',
  miraIdle: 'assets/characters/Mira/Mira Idle.png',
  miraDrawing: 'assets/characters/Mira/Mira Drawing.png',
  click: 'assets/audio/sfx/Click.wav',
  chapter: 'assets/chapters/Example Chapter.zvcp',
  narrative: 'assets/sub scenes/Narrative.zvsc',
  optionButtons: 'assets/sub scenes/Option Buttons.zvsc',
  settingsButton: 'assets/sub scenes/Settings Button.zvsc',
  settingsPanel: 'assets/sub scenes/Settings Panel.zvsc',
}

/** Slices of the nine-slice pictures, in pixels of the picture. */
const SLICES = { panel: 24, nameBox: 16, button: 20 }

export function ninePanel(scene: SceneDraft, picture: 'panel' | 'nameBox' | 'button', o: Parameters<SceneDraft['node']>[1]): SceneNode {
  const s = SLICES[picture]
  return scene.node('image', {
    ...o,
    props: { src: PATHS[picture], nineslice: true, sliceTop: s, sliceRight: s, sliceBottom: s, sliceLeft: s, ...o.props },
  })
}

export interface MenuButtonOptions {
  name: string
  ref?: string
  label: string
  x?: number
  y?: number
  w: number
  h?: number
  visible?: boolean
  /** Handler reference of the button's action, or a scene to change to. */
  run?: string
  changeScene?: string
  events?: NodeEvent[]
  css?: string[]
}

/** A button drawn with the button picture behind a centred label. */
export function menuButton(scene: SceneDraft, o: MenuButtonOptions): SceneNode {
  const h = o.h ?? 58
  return scene.node('button', {
    name: o.name,
    ref: o.ref,
    x: o.x,
    y: o.y,
    w: o.w,
    h,
    visible: o.visible,
    props: o.changeScene
      ? { action: 'changeScene', actionTarget: o.changeScene }
      : o.run
        ? { action: 'runAction', actionTarget: o.run }
        : {},
    events: o.events,
    css: ['transition: transform 0.15s ease, filter 0.15s ease', ...(o.css ?? [])],
    groups: [
      { selector: ':hover', css: ['filter: brightness(1.2)', 'transform: translateY(-2px)'] },
      { selector: ':active', css: ['filter: brightness(0.95)', 'transform: translateY(1px)'] },
    ],
    children: [
      ninePanel(scene, 'button', { name: 'Face', w: o.w, h, css: ['pointer-events: none'] }),
      scene.node('text', {
        name: 'Label',
        ref: o.ref ? `${o.ref}_label` : undefined,
        w: o.w,
        h,
        props: { content: o.label, fontSize: 19, textAlign: 'center', color: COLOURS.cream, lineHeight: 1.3 },
        css: ['display: flex', 'align-items: center', 'justify-content: center', 'padding: 0 22px 3px', 'box-sizing: border-box', 'pointer-events: none'],
      }),
    ],
  })
}

/** The amber arrow that bobs while the story waits for a click. */
export function continueIndicator(scene: SceneDraft, x: number, y: number): SceneNode {
  return scene.node('container', {
    name: 'Continue Indicator',
    ref: 'continue_indicator',
    x,
    y,
    w: 18,
    h: 14,
    visible: false,
    props: { background: 'transparent' },
    css: ['animation: nudge 0.9s ease-in-out infinite'],
    children: [
      scene.node('container', {
        name: 'Arrow',
        x: 3,
        y: -5,
        w: 12,
        h: 12,
        rotation: 45,
        props: { background: 'transparent' },
        css: [`border-right: 3px solid ${COLOURS.amber}`, `border-bottom: 3px solid ${COLOURS.amber}`],
      }),
    ],
  })
}

export const NUDGE = { key: 'nudge', animation: '0%, 100% { transform: translateY(0) } 50% { transform: translateY(5px) }' }
