import { SceneDraft, script } from '../sceneKit'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'
import { COLOURS, FONT_BOLD, menuButton, ninePanel } from './ui'

// "Settings Panel": volume sliders for the master, music and effects buses, a full-screen switch and
// the way back to the menu. Hidden until a scene calls its open(); the story waits while it is open.

const PANEL_SCRIPT = script(`
	// Called when the scene is ready: closed (as saved), with Escape to open and close it.
	onStart() {
		this.dom.settings_layer.hide();
		this.onEscape = () => (this.dom.settings_layer.isHidden() ? this.open() : this.close());
		InputManager.Register("KeyDown", "Escape", this.onEscape);
	},

	open() {
		this.showVolume("master", AudioManager.GetMasterVolume());
		this.showVolume("music", AudioManager.GetMusicVolume());
		this.showVolume("effects", AudioManager.GetSfxVolume());
		this.dom.fullscreen_toggle.querySelector("input").checked = Application.IsFullscreen();
		// Going back to the menu makes sense only in the game.
		if (SceneManager.GetCurrentScene() === "main_menu") this.dom.quit_to_menu.hide();
		else this.dom.quit_to_menu.show();
		// Hold the story while the panel is open.
		this.holdingStory = typeof Doravizo !== "undefined" && !Doravizo.IsPaused();
		if (this.holdingStory) Doravizo.Pause();
		this.dom.settings_layer.show();
	},

	close() {
		if (this.dom.settings_layer.isHidden()) return;
		this.dom.settings_layer.hide();
		AudioManager.SaveSettings();
		if (this.holdingStory) Doravizo.Unpause();
		this.holdingStory = false;
	},

	// The sliders run from 0 to 100; the buses take 0 to 1.
	setMasterVolume(value) {
		AudioManager.SetMasterVolume(value / 100);
		this.showVolume("master", value / 100);
	},

	setMusicVolume(value) {
		AudioManager.SetMusicVolume(value / 100);
		this.showVolume("music", value / 100);
	},

	setEffectsVolume(value) {
		AudioManager.SetSfxVolume(value / 100);
		this.showVolume("effects", value / 100);
	},

	// When a slider is let go: keep the volumes for the next visit, and let the effects be heard.
	saveVolumes() {
		AudioManager.SaveSettings();
	},

	previewEffects() {
		AudioManager.SaveSettings();
		AudioManager.PlaySFX("click");
	},

	showVolume(bus, volume) {
		const percent = Math.round(volume * 100);
		const slider = this.dom[bus + "_volume"];
		slider.value = String(percent);
		slider.style.setProperty("--fill", percent + "%");
		this.dom[bus + "_value"].textContent = percent + "%";
	},

	setFullscreen(on) {
		if (on) Application.EnterFullscreen();
		else Application.ExitFullscreen();
	},

	quitToMenu() {
		AudioManager.PlaySFX("click");
		this.close();
		SceneManager.SwitchScene("main_menu");
	},

	// Called when the scene is unmounted.
	onExit() {
		if (this.holdingStory) Doravizo.Unpause();
		this.holdingStory = false;
		InputManager.Unregister("KeyDown", "Escape", this.onEscape);
	},
`)

const SLIDER_CSS = ['-webkit-appearance: none', 'appearance: none', 'background: transparent', 'margin: 0', 'accent-color: #e9b44c']
const TRACK = [
  'height: 6px',
  'border-radius: 3px',
  'background: linear-gradient(90deg, #e9b44c var(--fill, 50%), rgba(244, 234, 215, 0.16) var(--fill, 50%))',
]
const THUMB = ['width: 20px', 'height: 20px', 'border-radius: 50%', 'background: #f4ead7', 'border: 3px solid #e9b44c', 'box-shadow: 0 2px 6px rgba(0, 0, 0, 0.4)', 'box-sizing: border-box']

export function settingsPanelFile(): string {
  const scene = new SceneDraft('basic_template/settings_panel')
  const label = (name: string, text: string, y: number, w = 150): SceneNode =>
    scene.node('text', { name, x: 44, y, w, h: 30, props: { content: text, fontSize: 18, color: COLOURS.cream, lineHeight: 1.6 } })

  const volumeRow = (bus: 'master' | 'music' | 'effects', text: string, y: number, action: string, actionEnd: string): SceneNode[] => [
    label(`${text} Label`, text, y),
    scene.node('slider', {
      name: `${text} Volume`,
      ref: `${bus}_volume`,
      x: 188,
      y: y + 3,
      w: 210,
      h: 24,
      props: { min: 0, max: 100, value: 100, step: 1, action, actionEnd },
      css: SLIDER_CSS,
      groups: [
        { selector: '::-webkit-slider-runnable-track', css: TRACK },
        { selector: '::-webkit-slider-thumb', css: ['-webkit-appearance: none', 'margin-top: -7px', ...THUMB] },
        { selector: '::-moz-range-track', css: TRACK },
        { selector: '::-moz-range-thumb', css: THUMB },
      ],
    }),
    scene.node('text', {
      name: `${text} Value`,
      ref: `${bus}_value`,
      x: 408,
      y,
      w: 68,
      h: 30,
      props: { content: '100%', fontSize: 16, color: COLOURS.dimCream, textAlign: 'right', lineHeight: 1.8 },
    }),
  ]

  return scene.sceneFile('Settings Panel', {
    description: 'Volumes, full screen and the way back to the menu. Call open() to show it.',
    subScene: true,
    animations: [{ key: 'panel-in', animation: '0% { opacity: 0; transform: translateY(16px) scale(0.98) } 100% { opacity: 1; transform: none }' }],
    script: PANEL_SCRIPT,
    children: [
      scene.node('container', {
        name: 'Settings Layer',
        ref: 'settings_layer',
        // Saved hidden, so that scenes using the panel open in the editor with the game in view.
        visible: false,
        w: 1280,
        h: 720,
        props: { background: 'transparent' },
        children: [
          scene.node('container', {
            name: 'Backdrop',
            w: 1280,
            h: 720,
            // A plain veil: a blur of what lies behind picked up mirrored copies of the scene at the edges.
            props: { background: 'rgba(8, 10, 18, 0.72)' },
            events: [{ event: 'click', handler: 'close' }],
          }),
          ninePanel(scene, 'panel', {
            name: 'Panel',
            x: 390,
            y: 118,
            w: 500,
            h: 484,
            css: ['animation: panel-in 0.25s ease backwards', 'box-shadow: 0 30px 70px rgba(0, 0, 0, 0.5)', 'border-radius: 16px'],
            children: [
              scene.node('text', {
                name: 'Title',
                x: 44,
                y: 34,
                w: 412,
                h: 44,
                props: { content: 'Settings', fontFamily: FONT_BOLD, fontSize: 30, color: COLOURS.amber, lineHeight: 1.4 },
              }),
              scene.node('container', { name: 'Rule', x: 44, y: 88, w: 412, h: 2, props: { background: 'rgba(233, 180, 76, 0.35)' } }),
              ...volumeRow('master', 'Master', 116, 'setMasterVolume', 'saveVolumes'),
              ...volumeRow('music', 'Music', 170, 'setMusicVolume', 'saveVolumes'),
              ...volumeRow('effects', 'Effects', 224, 'setEffectsVolume', 'previewEffects'),
              scene.node('checkbox', {
                name: 'Full Screen',
                ref: 'fullscreen_toggle',
                x: 44,
                y: 286,
                w: 300,
                h: 30,
                props: { label: 'Full screen', fontSize: 18, color: COLOURS.cream, changeAction: 'setFullscreen' },
                css: ['accent-color: #e9b44c', 'gap: 14px'],
                groups: [{ selector: ' input', css: ['width: 20px', 'height: 20px', 'margin: 0', 'cursor: pointer'] }],
              }),
              menuButton(scene, { name: 'Quit To Menu Button', ref: 'quit_to_menu', label: 'Quit to menu', x: 44, y: 380, w: 216, run: 'quitToMenu' }),
              menuButton(scene, { name: 'Back Button', label: 'Back', x: 276, y: 380, w: 180, run: 'close' }),
            ],
          }),
        ],
      }),
    ],
  })
}
