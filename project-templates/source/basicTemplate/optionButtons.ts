import { SceneDraft, script } from '../sceneKit'
import { menuButton } from './ui'

// "Option Buttons": four buttons above the text box that show the choices a passage ends with.

const OPTIONS_SCRIPT = script(`
	// Called when the scene is ready.
	onStart() {
		this.slots = [1, 2, 3, 4].map((n) => ({ button: this.dom["option_" + n], label: this.dom["option_" + n + "_label"] }));
		this.options = [];
		this.hideOptions();
		this.storyHandlers = {
			NodeStart: () => this.hideOptions(),
			OptionsReady: (event) => this.showOptions(event.options),
		};
		for (const name in this.storyHandlers) Doravizo.Register(name, this.storyHandlers[name]);
	},

	// One button per option, in the order the passage lists them.
	showOptions(options) {
		if (options.length > this.slots.length) {
			logWarning("Option Buttons: " + this.slots.length + " buttons, but the passage offers " + options.length + " options");
		}
		this.options = options;
		this.slots.forEach((slot, index) => {
			if (index < options.length) {
				slot.label.textContent = options[index].text;
				slot.button.show();
			} else {
				slot.button.hide();
			}
		});
	},

	hideOptions() {
		for (const slot of this.slots) slot.button.hide();
	},

	// Called by the buttons with their position: reveal the chosen option's passage.
	choose(index) {
		const option = this.options[index];
		if (!option) return;
		AudioManager.PlaySFX("click");
		this.hideOptions();
		Doravizo.RevealNode(option.id);
	},

	// Called when the scene is unmounted.
	onExit() {
		for (const name in this.storyHandlers) Doravizo.Unregister(name, this.storyHandlers[name]);
	},
`)

export function optionButtonsFile(): string {
  const scene = new SceneDraft('basic_template/option_buttons')
  return scene.sceneFile('Option Buttons', {
    description: 'Four buttons fed by the options of the story; choosing one reveals its passage.',
    subScene: true,
    animations: [{ key: 'option-in', animation: '0% { opacity: 0; transform: translateY(10px) } 100% { opacity: 1; transform: translateY(0) }' }],
    script: OPTIONS_SCRIPT,
    children: [
      scene.node('container', {
        name: 'Options',
        x: 410,
        y: 96,
        w: 460,
        h: 340,
        props: { background: 'transparent', layout: 'column', gap: 14, alignItems: 'center', justifyContent: 'flex-end' },
        css: ['pointer-events: none'],
        children: [1, 2, 3, 4].map((n) =>
          menuButton(scene, {
            name: `Option ${n}`,
            ref: `option_${n}`,
            label: `Option ${n}`,
            w: 460,
            visible: false,
            run: `choose(${n - 1})`,
            css: [`animation: option-in 0.3s ease ${((n - 1) * 0.06).toFixed(2)}s backwards`],
          }),
        ),
      }),
    ],
  })
}
