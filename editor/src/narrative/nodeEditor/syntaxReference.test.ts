import { describe, expect, test } from 'vitest'
import english from '@/kit/catalogue/en/nodeEditor.json'
import { doravizo } from '../doravizo'
import { ACTION_NOTES, EVENT_EXAMPLES, LEGACY_ACTIONS, actionEntries } from './actionReference'
import { SYNTAX_REFERENCE } from './syntaxReference'

function referenceEntries() {
  return SYNTAX_REFERENCE.flatMap((tab) => tab.sections.flatMap((section) => section.entries))
}

/** The action names the reference's examples are read as, by the game's own tokenizer. */
function actionsInReference(): string[] {
  const names = new Set<string>()
  for (const entry of referenceEntries())
    for (const token of doravizo.Tokenise(entry.example))
      if (token.type === 'action') names.add(doravizo.ParseAction(token.value).name)
  return [...names].sort()
}

describe('the syntax reference and the runtime', () => {
  test('the reference shows exactly the actions the reveal handles itself, plus the event examples', () => {
    const builtins = doravizo.BuiltinActions.filter((name) => !(name in LEGACY_ACTIONS))
    expect(actionsInReference()).toEqual([...builtins, ...Object.keys(EVENT_EXAMPLES)].sort())
  })

  test('every action of the runtime is described, and nothing is described that the runtime no longer has', () => {
    for (const name of doravizo.BuiltinActions) {
      if (name in LEGACY_ACTIONS) continue
      expect(ACTION_NOTES[name], name).toBeDefined()
    }
    for (const name of Object.keys(ACTION_NOTES)) expect(doravizo.BuiltinActions).toContain(name)
    for (const [alias, current] of Object.entries(LEGACY_ACTIONS)) {
      expect(doravizo.BuiltinActions).toContain(alias)
      expect(doravizo.BuiltinActions).toContain(current)
    }
    for (const name of Object.keys(EVENT_EXAMPLES)) expect(doravizo.BuiltinActions).not.toContain(name)
  })

  test('each action example reads back, in the game, as its name and arguments', () => {
    for (const entry of actionEntries(doravizo.BuiltinActions)) {
      const tokens = doravizo.Tokenise(entry.example)
      expect(tokens.map((t) => t.type), entry.example).toEqual(['action'])
      const parsed = doravizo.ParseAction(tokens[0].value as string)
      expect({ name: parsed.name, args: parsed.args }, entry.example).toEqual({ name: entry.name, args: entry.args })
    }
  })

  test('every description the reference names is in the catalogue, and every entry has one', () => {
    const described = english.reference.entries as Record<string, string>
    for (const entry of referenceEntries()) {
      expect(entry.description, entry.example).toBeDefined()
      expect(described[entry.description as string], entry.example).toEqual(expect.any(String))
    }
  })
})

describe('deriving the action entries from a table', () => {
  test.each([
    {
      why: 'an action nobody has described yet still appears, bare',
      table: ['Pause', 'Shake'],
      shows: ['[Pause(2)]', '[Shake()]', '[Event(arg1, arg2)]', '[Event(event_key, prop1, prop2)]', '[CharacterVariant(happy)]'],
    },
    {
      why: 'a legacy alias is left out and a dropped action is not shown',
      table: ['ClickClear', 'AwaitClickClear'],
      shows: ['[AwaitClickClear()]', '[Event(arg1, arg2)]', '[Event(event_key, prop1, prop2)]', '[CharacterVariant(happy)]'],
    },
    {
      why: 'a name the runtime takes over is no longer offered as an event example',
      table: ['Event'],
      shows: ['[Event()]', '[CharacterVariant(happy)]'],
    },
  ])('$why', ({ table, shows }) => {
    expect(actionEntries(table).map((e) => e.example)).toEqual(shows)
  })

  test('an undescribed action has no description and is not marked as an event', () => {
    const [entry] = actionEntries(['Shake'])
    expect(entry).toMatchObject({ name: 'Shake', args: [], section: 'flowControl', event: false })
    expect(entry.description).toBeUndefined()
  })
})
