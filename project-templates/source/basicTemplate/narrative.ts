import { SceneDraft, script } from '../sceneKit'
import type { SceneNode } from '../../../editor/src/scenes/sceneTypes'
import { COLOURS, continueIndicator, FONT_BOLD, NUDGE, ninePanel, PATHS } from './ui'

// "Narrative": the text box with its name tag, and two spots where characters stand. It reveals the
// chapter named by its scene variable and puts each speaker's picture on stage from the character
// registry.

const NARRATIVE_SCRIPT = script(`
	// Called when the scene is ready: wire the story's events to the scene, then start the chapter.
	onStart() {
		this.stage = {
			left: { marker: this.dom.character_left, picture: this.dom.portrait_left, key: null },
			right: { marker: this.dom.character_right, picture: this.dom.portrait_right, key: null },
		};
		this.clearStage();
		this.dom.continue_indicator.hide();

		this.storyHandlers = {
			SetCharacter: (event) => this.setCharacter(event.args[0], event.kwargs),
			UnsetCharacter: (event) => this.unsetCharacter(event.args[0]),
			UnsetCharacterAll: () => {
				this.clearStage();
				Doravizo.Unpause();
			},
			// [Narrate] is not built in: any action the story engine does not know reaches the scene as
			// an event of its name. Here it turns the following text into narration.
			Narrate: () => this.narrate(),
			SectionStart: () => this.dom.continue_indicator.hide(),
			WaitingForClick: () => this.dom.continue_indicator.show(),
		};
		for (const name in this.storyHandlers) Doravizo.Register(name, this.storyHandlers[name]);

		// Clicks anywhere on this sub-scene skip ahead or continue the story.
		Doravizo.Init(this.dom.dialogue_text, { container: this.root });
		Doravizo.StartRevealChapterByPath(this.vars.chapter).then((reveal) => {
			this.reveal = reveal;
		});
	},

	// [SetCharacter(key)], [SetCharacter(key, variant=name)], [SetCharacter(key, side=right)]: put
	// the character's picture on stage and make them the speaker. The story waits until the
	// picture is set, so the call to Doravizo.Unpause() at the end is what lets it go on.
	setCharacter(key, options) {
		const character = Assets.GetCharacter(key);
		if (!character) {
			logWarning('Narrative: there is no character "' + key + '"');
			Doravizo.Unpause();
			return;
		}
		const variant = options.variant ? Assets.GetVariant(key, options.variant) : null;
		const spot = this.spotFor(key, options.side);
		const arriving = spot.key !== key || spot.marker.isHidden();
		spot.key = key;
		spot.picture.src = (variant && variant.image) || character.image || "";
		spot.picture.alt = character.name || key;
		spot.marker.show();
		if (arriving) spot.marker.setState("arrive");

		this.speaker = key;
		this.dom.name_text.textContent = character.name || key;
		this.dom.name_box.show();
		this.lightSpeaker();
		Doravizo.Unpause();
	},

	unsetCharacter(key) {
		for (const side in this.stage) {
			if (this.stage[side].key === key) this.leave(this.stage[side]);
		}
		if (this.speaker === key) this.narrate();
		Doravizo.Unpause();
	},

	// The spot a character takes: the side asked for, else where they already stand, else a free one.
	spotFor(key, side) {
		const { left, right } = this.stage;
		if (side === "left" || side === "right") {
			const other = side === "left" ? right : left;
			if (other.key === key) this.leave(other);
			return this.stage[side];
		}
		if (left.key === key) return left;
		if (right.key === key) return right;
		return !left.key ? left : !right.key ? right : left;
	},

	leave(spot) {
		spot.key = null;
		spot.marker.hide();
	},

	clearStage() {
		for (const side in this.stage) this.leave(this.stage[side]);
		this.narrate();
	},

	// No speaker: the name tag goes and everyone on stage steps back.
	narrate() {
		this.speaker = null;
		this.dom.name_box.hide();
		this.lightSpeaker();
	},

	lightSpeaker() {
		for (const side in this.stage) {
			const spot = this.stage[side];
			spot.picture.setState(spot.key && spot.key === this.speaker ? "speaking" : "listening");
		}
	},

	// Called when the scene is unmounted: stop the story and let go of its events.
	onExit() {
		if (this.reveal) this.reveal.stop();
		for (const name in this.storyHandlers) Doravizo.Unregister(name, this.storyHandlers[name]);
	},
`)

export function narrativeFile(): string {
  const scene = new SceneDraft('basic_template/narrative')
  const spot = (side: 'left' | 'right', x: number): SceneNode =>
    scene.node('marker', {
      name: side === 'left' ? 'Character Left' : 'Character Right',
      ref: `character_${side}`,
      x,
      y: 720,
      visible: false,
      states: [{ name: 'arrive', css: ['animation: character-arrive 0.4s ease'] }],
      children: [
        scene.node('image', {
          name: 'Portrait',
          ref: `portrait_${side}`,
          x: -240,
          y: -630,
          w: 480,
          h: 630,
          css: ['object-position: center bottom', 'transition: filter 0.3s ease', 'filter: drop-shadow(0 18px 30px rgba(0, 0, 0, 0.4))', 'pointer-events: none'],
          states: [
            { name: 'speaking', css: ['filter: drop-shadow(0 18px 30px rgba(0, 0, 0, 0.4))'] },
            { name: 'listening', css: ['filter: drop-shadow(0 18px 30px rgba(0, 0, 0, 0.4)) brightness(0.6) saturate(0.75)'] },
          ],
        }),
      ],
    })

  return scene.sceneFile('Narrative', {
    description: 'Text box, name tag and two character spots; reveals the chapter given by its "chapter" variable.',
    subScene: true,
    sceneVars: [{ key: 'chapter', type: 'file', fileType: 'chapter', default: PATHS.chapter }],
    animations: [
      NUDGE,
      { key: 'character-arrive', animation: '0% { opacity: 0; transform: translateY(24px) } 100% { opacity: 1; transform: translateY(0) }' },
    ],
    script: NARRATIVE_SCRIPT,
    children: [
      scene.node('container', { name: 'Click Area', w: 1280, h: 720, props: { background: 'transparent' } }),
      spot('left', 330),
      spot('right', 950),
      ninePanel(scene, 'panel', { name: 'Text Box', x: 90, y: 478, w: 1100, h: 218 }),
      ninePanel(scene, 'nameBox', {
        name: 'Name Box',
        ref: 'name_box',
        x: 128,
        y: 450,
        w: 210,
        h: 46,
        visible: false,
        children: [
          scene.node('text', {
            name: 'Name',
            ref: 'name_text',
            w: 210,
            h: 46,
            props: { content: 'Name', fontFamily: FONT_BOLD, fontSize: 19, color: COLOURS.ink, textAlign: 'center', lineHeight: 1.2 },
            css: ['display: flex', 'align-items: center', 'justify-content: center', 'padding-bottom: 2px', 'box-sizing: border-box'],
          }),
        ],
      }),
      scene.node('text', {
        name: 'Dialogue',
        ref: 'dialogue_text',
        x: 136,
        y: 518,
        w: 1008,
        h: 150,
        props: { content: '', fontSize: 22, color: COLOURS.cream, lineHeight: 1.65 },
      }),
      continueIndicator(scene, 1146, 664),
    ],
  })
}
