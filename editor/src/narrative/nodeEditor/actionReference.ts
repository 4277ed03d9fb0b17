// The actions of the syntax reference, derived from the runtime's own list of the actions its reveal
// handles (`doravizo.BuiltinActions`). Only what the runtime cannot say is kept here: which section
// an action belongs in, which argument lists are worth showing, and the catalogue key of each
// description (`nodeEditor.reference.entries.<key>`). An action the runtime adds still appears, bare,
// until it is given a note here; a note for an action the runtime dropped is never shown.

export type ActionSection = 'flowControl' | 'characterControl' | 'music' | 'ambient' | 'soundEffects' | 'voice'

export interface ActionForm {
  /** The arguments as an author would type them; placeholders in snake_case, literals as they are. */
  args: string[]
  /** Catalogue key of the description; absent for an action nobody has described yet. */
  description?: string
}

export interface ActionNote {
  section: ActionSection
  forms: ActionForm[]
}

export interface ActionEntry {
  name: string
  args: string[]
  example: string
  section: ActionSection
  description?: string
  /** True for examples of names the runtime does not handle itself, which reach the scene script as events. */
  event: boolean
}

export const ACTION_NOTES: Record<string, ActionNote> = {
  AwaitClick: { section: 'flowControl', forms: [{ args: [], description: 'awaitClick' }] },
  AwaitClickClear: { section: 'flowControl', forms: [{ args: [], description: 'clickClear' }] },
  Pause: { section: 'flowControl', forms: [{ args: ['2'], description: 'pause' }] },
  TextSpeed: { section: 'flowControl', forms: [{ args: ['1.5'], description: 'textSpeed' }] },
  AutoLink: { section: 'flowControl', forms: [{ args: ['node_id'], description: 'autoLink' }] },
  LinkOption: { section: 'flowControl', forms: [{ args: ['node_id', 'option_text'], description: 'linkOption' }] },
  SwitchScene: { section: 'flowControl', forms: [{ args: ['scene_name'], description: 'switchScene' }] },
  Music: {
    section: 'music',
    forms: [
      { args: ['music_key'], description: 'music' },
      { args: ['music_key', '2'], description: 'musicFade' },
    ],
  },
  StopMusic: {
    section: 'music',
    forms: [
      { args: [], description: 'stopMusic' },
      { args: ['3'], description: 'stopMusicFade' },
    ],
  },
  Ambient: {
    section: 'ambient',
    forms: [
      { args: ['ambient_key'], description: 'ambient' },
      { args: ['ambient_key', '2'], description: 'ambientFade' },
    ],
  },
  StopAmbient: {
    section: 'ambient',
    forms: [
      { args: [], description: 'stopAmbient' },
      { args: ['3'], description: 'stopAmbientFade' },
    ],
  },
  SFX: { section: 'soundEffects', forms: [{ args: ['sfx_key'], description: 'sfx' }] },
  Voice: { section: 'voice', forms: [{ args: ['voice_key'], description: 'voice' }] },
  SetCharacter: {
    section: 'characterControl',
    forms: [
      { args: ['name'], description: 'setCharacter' },
      { args: [], description: 'clearCharacter' },
      { args: ['name', 'variant'], description: 'setCharacterVariant' },
    ],
  },
  UnsetCharacter: { section: 'characterControl', forms: [{ args: ['name'], description: 'unsetCharacter' }] },
  UnsetCharacterAll: { section: 'characterControl', forms: [{ args: [], description: 'unsetCharacterAll' }] },
}

/** Names the runtime still plays so that older chapters keep working; the reference shows the current name. */
export const LEGACY_ACTIONS: Record<string, string> = { ClickClear: 'AwaitClickClear' }

/** Names the runtime does not handle: shown because this is how a chapter talks to the scene script. */
export const EVENT_EXAMPLES: Record<string, ActionNote> = {
  Event: {
    section: 'flowControl',
    forms: [
      { args: ['arg1', 'arg2'], description: 'event' },
      { args: ['event_key', 'prop1', 'prop2'], description: 'eventData' },
    ],
  },
  CharacterVariant: { section: 'characterControl', forms: [{ args: ['happy'], description: 'characterVariant' }] },
}

export function actionExample(name: string, args: readonly string[]): string {
  return `[${name}(${args.join(', ')})]`
}

function entriesOf(name: string, note: ActionNote, event: boolean): ActionEntry[] {
  return note.forms.map((form) => ({
    name,
    args: form.args,
    example: actionExample(name, form.args),
    section: note.section,
    description: form.description,
    event,
  }))
}

/** Every action the runtime handles, in the runtime's order, then the event examples. */
export function actionEntries(builtins: readonly string[]): ActionEntry[] {
  const out: ActionEntry[] = []
  for (const name of builtins) {
    if (Object.hasOwn(LEGACY_ACTIONS, name)) continue
    const note = Object.hasOwn(ACTION_NOTES, name) ? ACTION_NOTES[name] : { section: 'flowControl' as const, forms: [{ args: [] }] }
    out.push(...entriesOf(name, note, false))
  }
  for (const [name, note] of Object.entries(EVENT_EXAMPLES)) {
    if (!builtins.includes(name)) out.push(...entriesOf(name, note, true))
  }
  return out
}
