import { SceneDraft, script } from '../sceneKit'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'

// The scene "main": a night-blue backdrop with drifting sparks, a text box that the chapter is
// revealed into, an arrow that bounces while the story waits for a click, and four buttons that
// show the choices a passage offers.

const ACCENT = '#ff7a90'

const MAIN_SCRIPT = script(`
	// Called when the scene is ready: wire the story's events to the scene, then start the chapter.
	onStart() {
		this.optionSlots = [1, 2, 3, 4].map((n) => ({ button: this.dom["option_" + n], label: this.dom["option_" + n + "_label"] }));
		this.options = [];
		this.hideOptions();
		this.dom.continue_indicator.hide();

		this.storyHandlers = {
			NodeStart: () => this.hideOptions(),
			SectionStart: () => this.dom.continue_indicator.hide(),
			WaitingForClick: () => this.dom.continue_indicator.show(),
			OptionsReady: (event) => this.showOptions(event.options),
		};
		for (const name in this.storyHandlers) Doravizo.Register(name, this.storyHandlers[name]);

		// Clicks anywhere on the scene skip ahead or continue the story.
		Doravizo.Init(this.dom.story_text, { container: this.root });
		Doravizo.StartRevealChapterByID("example_narrative").then((reveal) => {
			this.reveal = reveal;
		});
	},

	// One button per option, in the order the passage lists them.
	showOptions(options) {
		if (options.length > this.optionSlots.length) {
			logWarning("main: this scene shows " + this.optionSlots.length + " options, the passage offers " + options.length);
		}
		this.options = options;
		this.optionSlots.forEach((slot, index) => {
			if (index < options.length) {
				slot.label.textContent = options[index].text;
				slot.button.show();
			} else {
				slot.button.hide();
			}
		});
	},

	hideOptions() {
		for (const slot of this.optionSlots) slot.button.hide();
	},

	// Called by the option buttons with their position.
	choose(index) {
		const option = this.options[index];
		if (!option) return;
		this.hideOptions();
		this.reveal = Doravizo.RevealNode(option.id);
	},

	// Called when the scene is unmounted: stop the story and let go of its events.
	onExit() {
		if (this.reveal) this.reveal.stop();
		for (const name in this.storyHandlers) Doravizo.Unregister(name, this.storyHandlers[name]);
	},
`)

export function mainSceneFile(): string {
  const scene = new SceneDraft('basic_narrative/main')

  const optionButton = (n: number): SceneNode =>
    scene.node('button', {
      name: `Option ${n}`,
      ref: `option_${n}`,
      w: 600,
      h: 58,
      visible: false,
      props: { action: 'runAction', actionTarget: `choose(${n - 1})` },
      css: [
        'background-color: rgba(26, 24, 50, 0.9)',
        'border: 1px solid rgba(255, 255, 255, 0.14)',
        'border-radius: 14px',
        'box-shadow: 0 8px 24px rgba(0, 0, 0, 0.35)',
        'transition: background-color 0.15s ease, border-color 0.15s ease, transform 0.15s ease',
        `animation: option-in 0.35s ease ${(n - 1) * 0.06}s backwards`,
      ],
      groups: [{ selector: ':hover', css: ['background-color: rgba(255, 122, 144, 0.24)', `border-color: ${ACCENT}`, 'transform: translateY(-2px)'] }],
      children: [
        scene.node('text', {
          name: 'Label',
          ref: `option_${n}_label`,
          w: 600,
          h: 58,
          props: { content: `Option ${n}`, fontSize: 21, textAlign: 'center', color: '#f6f1ea', lineHeight: 1.3 },
          css: ['display: flex', 'align-items: center', 'justify-content: center', 'padding: 0 24px', 'box-sizing: border-box', 'pointer-events: none'],
        }),
      ],
    })

  return scene.sceneFile('main', {
    description: 'Reveals the chapter "Example Narrative" into the text box and shows its choices as buttons.',
    bgColor: '#15172b',
    animations: [
      { key: 'nudge', animation: '0%, 100% { transform: translateY(0) } 50% { transform: translateY(5px) }' },
      { key: 'option-in', animation: '0% { opacity: 0; transform: translateY(10px) } 100% { opacity: 1; transform: translateY(0) }' },
    ],
    script: MAIN_SCRIPT,
    children: [
      scene.node('container', {
        name: 'Backdrop',
        w: 1280,
        h: 720,
        props: {
          background:
            'radial-gradient(ellipse at 24% 18%, rgba(96, 82, 168, 0.55) 0%, rgba(96, 82, 168, 0) 55%), ' +
            'radial-gradient(ellipse at 82% 92%, rgba(150, 62, 118, 0.5) 0%, rgba(150, 62, 118, 0) 50%), ' +
            'linear-gradient(180deg, #161a33 0%, #231b3a 100%)',
        },
      }),
      scene.node('container', {
        name: 'Moon',
        x: 1000,
        y: 64,
        w: 96,
        h: 96,
        props: { background: 'radial-gradient(circle at 38% 36%, #fff8e4 0%, #f4ddb0 58%, #e2bd86 100%)', borderRadius: 48 },
        css: ['box-shadow: 0 0 70px 18px rgba(255, 224, 170, 0.22)'],
      }),
      scene.node('container', {
        name: 'Far Hills',
        y: 190,
        w: 1280,
        h: 530,
        props: { background: 'linear-gradient(180deg, #2f2752 0%, #221c3d 100%)' },
        css: ['clip-path: polygon(0% 46%, 12% 30%, 24% 40%, 38% 18%, 52% 36%, 64% 24%, 78% 38%, 90% 20%, 100% 30%, 100% 100%, 0% 100%)'],
      }),
      scene.node('container', {
        name: 'Near Hills',
        y: 280,
        w: 1280,
        h: 440,
        props: { background: 'linear-gradient(180deg, #1f1934 0%, #15122a 100%)' },
        css: ['clip-path: polygon(0% 34%, 16% 16%, 30% 30%, 46% 10%, 60% 28%, 76% 12%, 88% 26%, 100% 14%, 100% 100%, 0% 100%)'],
      }),
      scene.node('particles', {
        name: 'Sparks',
        w: 1280,
        h: 720,
        props: {
          prewarm: true,
          emissionRate: 7,
          maxParticles: 90,
          spawnShape: 'rect',
          spawnWidth: 100,
          spawnHeight: 100,
          direction: -90,
          spread: 50,
          speedMin: 6,
          speedMax: 18,
          noise: 6,
          lifetimeMin: 5000,
          lifetimeMax: 9000,
          sizeStart: 5,
          sizeEnd: 1,
          opacityStart: 0.7,
          opacityEnd: 0,
          colorStart: '#ffe7c2',
          colorEnd: ACCENT,
          blendMode: 'add',
        },
        css: ['pointer-events: none'],
      }),
      scene.node('container', {
        name: 'Options',
        ref: 'options',
        x: 340,
        y: 56,
        w: 600,
        h: 334,
        props: { background: 'transparent', layout: 'column', gap: 12, alignItems: 'center', justifyContent: 'flex-end' },
        css: ['pointer-events: none'],
        children: [1, 2, 3, 4].map(optionButton),
      }),
      scene.node('container', {
        name: 'Text Box',
        x: 110,
        y: 410,
        w: 1060,
        h: 272,
        props: { background: 'rgba(13, 13, 30, 0.84)', borderRadius: 20, borderWidth: 1, borderColor: 'rgba(255, 255, 255, 0.12)' },
        css: ['box-shadow: 0 18px 50px rgba(0, 0, 0, 0.45)'],
        children: [
          scene.node('text', {
            name: 'Story Text',
            ref: 'story_text',
            x: 46,
            y: 34,
            w: 968,
            h: 204,
            props: { content: '', fontSize: 25, lineHeight: 1.6 },
          }),
          scene.node('container', {
            name: 'Continue Indicator',
            ref: 'continue_indicator',
            x: 1008,
            y: 236,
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
                css: [`border-right: 3px solid ${ACCENT}`, `border-bottom: 3px solid ${ACCENT}`],
              }),
            ],
          }),
        ],
      }),
    ],
  })
}
