import { SceneDraft, script } from '../sceneKit'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'
import { COLOURS } from './ui'

// "Settings Button": a round button in the top-right corner that opens the settings panel. Its
// icon, three sliders, is drawn with containers.

const BUTTON_SCRIPT = script(`
	// The panel is another sub-scene of the same screen; it opens itself.
	openSettings() {
		AudioManager.PlaySFX("click");
		SceneManager.GetScene("settings_panel").open();
	},
`)

export function settingsButtonFile(): string {
  const scene = new SceneDraft('basic_template/settings_button')
  const line = (y: number, knobX: number): SceneNode[] => [
    scene.node('container', { name: 'Line', x: 13, y, w: 26, h: 3, props: { background: COLOURS.cream, borderRadius: 2 } }),
    scene.node('container', {
      name: 'Knob',
      x: knobX,
      y: y - 3.5,
      w: 10,
      h: 10,
      props: { background: COLOURS.amber, borderRadius: 5, borderWidth: 2, borderColor: '#1b2134' },
      css: ['box-sizing: border-box'],
    }),
  ]
  return scene.sceneFile('Settings Button', {
    description: 'Opens the settings panel.',
    subScene: true,
    script: BUTTON_SCRIPT,
    children: [
      scene.node('button', {
        name: 'Settings Button',
        ref: 'settings_button',
        x: 1196,
        y: 26,
        w: 56,
        h: 56,
        props: { action: 'runAction', actionTarget: 'openSettings' },
        css: [
          'background-color: rgba(22, 27, 43, 0.85)',
          'border: 2px solid rgba(233, 180, 76, 0.6)',
          'border-radius: 16px',
          'box-shadow: 0 6px 18px rgba(0, 0, 0, 0.35)',
          'transition: transform 0.15s ease, border-color 0.15s ease',
        ],
        groups: [{ selector: ':hover', css: ['border-color: #e9b44c', 'transform: rotate(-6deg) scale(1.05)'] }],
        children: [...line(15, 30), ...line(25, 18), ...line(35, 26)].map((n) => {
          n.props.css = [...((n.props.css as string[]) ?? []), 'pointer-events: none']
          return n
        }),
      }),
    ],
  })
}
