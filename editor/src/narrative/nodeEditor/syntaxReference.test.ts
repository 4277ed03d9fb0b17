import { describe, expect, test } from 'vitest'
import { doravizo } from '../doravizo'
import { SYNTAX_REFERENCE } from './syntaxReference'

// Names the runtime keeps only so that older chapters still play; the reference shows the current form.
const LEGACY_ALIASES: Record<string, string> = { ClickClear: 'AwaitClickClear' }
// Examples of actions that are not built in and reach the scene scripts as events.
const EVENT_EXAMPLES = ['Event', 'CharacterVariant']

function actionsInReference(): string[] {
  const names = new Set<string>()
  for (const tab of SYNTAX_REFERENCE)
    for (const section of tab.sections)
      for (const entry of section.entries)
        for (const token of doravizo.Tokenise(entry.example))
          if (token.type === 'action') names.add(doravizo.ParseAction(token.value).name)
  return [...names].sort()
}

describe('the syntax reference and the runtime', () => {
  test('the reference shows exactly the actions the reveal handles itself, plus the event examples', () => {
    const builtins = doravizo.BuiltinActions.filter((name) => !(name in LEGACY_ALIASES))
    expect(actionsInReference()).toEqual([...builtins, ...EVENT_EXAMPLES].sort())
  })

  test('every legacy alias stands for an action the runtime still handles, and the event examples are not built in', () => {
    for (const [alias, current] of Object.entries(LEGACY_ALIASES)) {
      expect(doravizo.BuiltinActions).toContain(alias)
      expect(doravizo.BuiltinActions).toContain(current)
    }
    for (const name of EVENT_EXAMPLES) expect(doravizo.BuiltinActions).not.toContain(name)
  })
})
