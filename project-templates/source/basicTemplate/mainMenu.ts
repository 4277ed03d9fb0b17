import { SceneDraft, script } from '../sceneKit'
import { COLOURS, FONT_BOLD, menuButton, PATHS } from './ui'

// "Main Menu": the title, the guide standing by, and the way into the game, the settings and out.

const MENU_SCRIPT = script(`
	// Called when the scene is ready.
	onStart() {
		this.dom.version_label.textContent = "v" + appVersion;
		// A browser does not let a page close its own tab, so Quit is offered only where it works.
		if (Application.GetPlatform() === "web") this.dom.quit_button.hide();
	},

	playClick() {
		AudioManager.PlaySFX("click");
	},

	// The settings panel is a sub-scene of this scene; it opens itself.
	openSettings() {
		SceneManager.GetScene("settings_panel").open();
	},

	quit() {
		Application.Quit();
	},
`)

export function mainMenuFile(): string {
  const scene = new SceneDraft('basic_template/main_menu')
  const click = [{ event: 'click', handler: 'playClick' }]
  return scene.sceneFile('Main Menu', {
    description: 'The start menu: start the game, open the settings or quit.',
    bgColor: '#121624',
    animations: [
      { key: 'menu-float', animation: '0%, 100% { transform: translateY(0) } 50% { transform: translateY(-8px) }' },
      { key: 'menu-rise', animation: '0% { opacity: 0; transform: translateY(14px) } 100% { opacity: 1; transform: translateY(0) }' },
    ],
    script: MENU_SCRIPT,
    children: [
      scene.node('container', {
        name: 'Backdrop',
        w: 1280,
        h: 720,
        props: {
          background:
            'radial-gradient(ellipse at 74% 40%, rgba(233, 180, 76, 0.2) 0%, rgba(233, 180, 76, 0) 46%), ' +
            'radial-gradient(ellipse at 10% 100%, rgba(58, 142, 148, 0.26) 0%, rgba(58, 142, 148, 0) 52%), ' +
            'linear-gradient(160deg, #1c2238 0%, #10141f 100%)',
        },
      }),
      scene.node('particles', {
        name: 'Dust',
        w: 1280,
        h: 720,
        props: {
          prewarm: true,
          emissionRate: 5,
          maxParticles: 70,
          direction: -80,
          spread: 40,
          speedMin: 5,
          speedMax: 16,
          noise: 5,
          lifetimeMin: 6000,
          lifetimeMax: 10000,
          sizeStart: 4,
          sizeEnd: 1,
          opacityStart: 0.45,
          opacityEnd: 0,
          colorStart: '#f3cf7a',
          colorEnd: '#e9b44c',
          blendMode: 'add',
        },
        css: ['pointer-events: none'],
      }),
      scene.node('image', {
        name: 'Mira',
        x: 770,
        y: 96,
        w: 468,
        h: 624,
        props: { src: PATHS.miraIdle, alt: 'Mira' },
        css: ['object-position: center bottom', 'filter: drop-shadow(0 24px 40px rgba(0, 0, 0, 0.45))', 'animation: menu-float 6s ease-in-out infinite', 'pointer-events: none'],
      }),
      scene.node('container', {
        name: 'Title',
        x: 110,
        y: 128,
        w: 620,
        h: 170,
        props: { background: 'transparent' },
        css: ['animation: menu-rise 0.8s ease backwards'],
        children: [
          scene.node('text', {
            name: 'Heading',
            w: 620,
            h: 80,
            props: { content: 'Basic Template', fontFamily: FONT_BOLD, fontSize: 62, color: COLOURS.cream, lineHeight: 1.2, letterSpacing: -0.02 },
            css: ['text-shadow: 0 4px 24px rgba(0, 0, 0, 0.5)'],
          }),
          scene.node('container', {
            name: 'Rule',
            x: 4,
            y: 92,
            w: 72,
            h: 4,
            props: { background: COLOURS.amber, borderRadius: 2 },
          }),
          scene.node('text', {
            name: 'Tagline',
            x: 4,
            y: 112,
            w: 600,
            h: 30,
            props: { content: 'A starting point for your story', fontSize: 17, color: COLOURS.amber, letterSpacing: 0.14, lineHeight: 1.4 },
            css: ['text-transform: uppercase'],
          }),
        ],
      }),
      scene.node('container', {
        name: 'Menu',
        x: 110,
        y: 338,
        w: 340,
        h: 230,
        props: { background: 'transparent', layout: 'column', gap: 16 },
        css: ['pointer-events: none', 'animation: menu-rise 0.8s ease 0.15s backwards'],
        children: [
          menuButton(scene, { name: 'Start Button', label: 'Start', w: 340, changeScene: 'game', events: click }),
          menuButton(scene, { name: 'Settings Button', label: 'Settings', w: 340, run: 'openSettings', events: click }),
          menuButton(scene, { name: 'Quit Button', ref: 'quit_button', label: 'Quit', w: 340, run: 'quit', events: click }),
        ],
      }),
      scene.node('text', {
        name: 'Version',
        ref: 'version_label',
        x: 112,
        y: 668,
        w: 300,
        h: 24,
        props: { content: 'v1.0.0', fontSize: 13, color: COLOURS.dimCream, lineHeight: 1.4 },
      }),
      scene.node('scene', {
        name: 'Settings Panel',
        w: 1280,
        h: 720,
        props: { scenePath: PATHS.settingsPanel },
      }),
    ],
  })
}
