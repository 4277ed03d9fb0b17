import { SceneDraft } from '../sceneKit'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'
import { PATHS } from './ui'

// "Game": a cosy room at dusk, and over it the four sub-scenes that make up the dialogue screen.
// The room is drawn with plain containers, so it can be restyled in the inspector.

const WOOD = '#3b2d35'

function room(scene: SceneDraft): SceneNode[] {
  const star = (x: number, y: number, size: number) =>
    scene.node('container', { name: 'Star', x, y, w: size, h: size, props: { background: '#fff6da', borderRadius: size / 2 }, opacity: 0.8 })
  const leaf = (x: number, y: number, rotation: number) =>
    scene.node('container', { name: 'Leaf', x, y, w: 18, h: 34, rotation, props: { background: '#4f9a6a', borderRadius: 0 }, css: ['border-radius: 50% 0 50% 0'] })
  const frame = (name: string, x: number, y: number, w: number, h: number, art: string) =>
    scene.node('container', {
      name,
      x,
      y,
      w,
      h,
      props: { background: art, borderWidth: 7, borderColor: WOOD, borderRadius: 3 },
      css: ['box-shadow: 0 10px 24px rgba(0, 0, 0, 0.35)'],
    })
  return [
    scene.node('container', {
      name: 'Wall',
      w: 1280,
      h: 720,
      props: {
        background:
          'radial-gradient(ellipse at 50% 30%, rgba(255, 196, 120, 0.16) 0%, rgba(255, 196, 120, 0) 55%), linear-gradient(180deg, #2c3452 0%, #252c45 62%, #1d2236 100%)',
      },
    }),
    scene.node('container', {
      name: 'Window',
      x: 470,
      y: 64,
      w: 340,
      h: 290,
      props: {
        background: 'linear-gradient(180deg, #1f2c52 0%, #3d4575 48%, #b5768a 82%, #e7a36f 100%)',
        borderRadius: 10,
        borderWidth: 10,
        borderColor: WOOD,
        overflow: 'hidden',
      },
      css: ['box-shadow: 0 0 80px rgba(231, 163, 111, 0.25), inset 0 0 30px rgba(0, 0, 0, 0.35)'],
      children: [
        scene.node('container', {
          name: 'Moon',
          x: 220,
          y: 34,
          w: 44,
          h: 44,
          props: { background: '#fbeec6', borderRadius: 22 },
          css: ['box-shadow: 0 0 24px rgba(251, 238, 198, 0.7)'],
        }),
        star(60, 40, 4),
        star(110, 90, 3),
        star(40, 120, 3),
        star(280, 110, 4),
        star(180, 60, 3),
        scene.node('container', {
          name: 'Hills',
          x: 0,
          y: 200,
          w: 340,
          h: 90,
          props: { background: '#2a2440' },
          css: ['clip-path: polygon(0% 60%, 18% 30%, 34% 52%, 55% 18%, 74% 46%, 88% 30%, 100% 44%, 100% 100%, 0% 100%)'],
        }),
        scene.node('container', { name: 'Mullion', x: 165, y: 0, w: 10, h: 290, props: { background: WOOD } }),
        scene.node('container', { name: 'Transom', x: 0, y: 140, w: 340, h: 10, props: { background: WOOD } }),
      ],
    }),
    scene.node('container', { name: 'Sill', x: 450, y: 372, w: 400, h: 16, props: { background: '#4b3a42', borderRadius: 4 } }),
    scene.node('container', {
      name: 'Plant',
      x: 750,
      y: 316,
      w: 60,
      h: 56,
      props: { background: 'transparent' },
      children: [
        leaf(14, 0, -28),
        leaf(30, -4, 18),
        leaf(22, 6, -4),
        scene.node('container', { name: 'Pot', x: 12, y: 28, w: 38, h: 28, props: { background: '#c46a52' }, css: ['border-radius: 3px 3px 10px 10px'] }),
      ],
    }),
    frame('Sketch of the Sea', 130, 120, 170, 124, 'linear-gradient(180deg, #f6ecd8 0%, #f6ecd8 52%, #8fc1c4 52%, #5d979c 100%)'),
    frame('Sketch of the Sun', 1000, 150, 124, 156, 'radial-gradient(circle at 50% 40%, #f3c766 0%, #f3c766 22%, #f6ecd8 23%, #f6ecd8 100%)'),
    scene.node('container', {
      name: 'Floor',
      x: 0,
      y: 626,
      w: 1280,
      h: 94,
      props: { background: 'linear-gradient(180deg, #1c2031 0%, #141826 100%)' },
    }),
  ]
}

export function gameFile(): string {
  const scene = new SceneDraft('basic_template/game')
  const layer = (name: string, scenePath: string, varValues: Record<string, unknown> = {}) =>
    scene.node('scene', { name, w: 1280, h: 720, props: { scenePath, varValues } })
  return scene.sceneFile('Game', {
    description: 'The dialogue screen: a backdrop with the Narrative, Option Buttons, Settings Button and Settings Panel sub-scenes over it.',
    bgColor: '#1a1f30',
    children: [
      ...room(scene),
      layer('Narrative', PATHS.narrative, { chapter: PATHS.chapter }),
      layer('Option Buttons', PATHS.optionButtons),
      layer('Settings Button', PATHS.settingsButton),
      layer('Settings Panel', PATHS.settingsPanel),
    ],
  })
}
