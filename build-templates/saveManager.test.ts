import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

function game() {
  const s = createRuntimeSandbox({ tokens: { DEFAULT_VARIABLES: JSON.stringify({ gold: 10 }) } })
  s.load('store.js')
  s.run(`
    var switches = [];
    var SceneManager = { SwitchScene: function (name, fade, hold, auto) { switches.push([name, fade, hold, auto]); return Promise.resolve(); } };
  `)
  s.load('saveManager.js')
  return s
}

describe('save slots', () => {
  test('Save writes a versioned record of the whole Store under the slot key', () => {
    const s = game()
    s.run('Store.Set("scene", "town"); Store.Set("gold", 5); SaveManager.Save(2); SaveManager.Save();')
    const record = JSON.parse(s.window.localStorage.getItem('myGame_slot_2')!)
    expect(record.version).toBe('1.0.0')
    expect(typeof record.timestamp).toBe('number')
    expect(Math.abs(record.timestamp - Date.now())).toBeLessThan(60_000)
    expect(record.state).toEqual({ gold: 5, scene: 'town', paused: false })
    expect(s.window.localStorage.getItem('myGame_slot_1')).not.toBeNull()
    expect(s.consoleText('log')).toContain('Game saved to slot 2')
  })

  test('Load restores the Store and switches to the saved scene with the default fade, returning at once', () => {
    const s = game()
    s.run('Store.Set("scene", "town"); Store.Set("gold", 5); SaveManager.Save(2);')
    s.run('Store.Set("gold", 9); Store.Set("scene", "forest");')
    expect(s.run('SaveManager.Load(2)')).toBe(true)
    expect(s.run('Store.Get("gold")')).toBe(5)
    expect(s.run('switches')).toEqual([['town', undefined, undefined, undefined]])
  })

  test('empty and unreadable slots: Load false with the Store unchanged, GetSlotInfo null and logged', () => {
    const s = game()
    const ls = s.window.localStorage
    ls.setItem('myGame_slot_3', '{not json')
    ls.setItem('myGame_slot_4', JSON.stringify({ version: '1.0.0', timestamp: 1 }))
    ls.setItem('myGame_slot_5', 'null')
    for (const slot of [3, 4, 5]) {
      expect(s.run(`SaveManager.Load(${slot})`)).toBe(false)
      expect(s.run(`SaveManager.GetSlotInfo(${slot})`)).toBeNull()
    }
    expect(s.run('SaveManager.Load(6)')).toBe(false)
    expect(s.run('SaveManager.GetSlotInfo(6)')).toBeNull()
    expect(s.run('SaveManager.Exists(6)')).toBe(false)
    expect(s.run('SaveManager.Exists(3)')).toBe(true)
    expect(s.run('Store.Get("gold")')).toBe(10)
    expect(s.run('switches')).toEqual([])
    const errors = s.consoleText('error')
    expect(errors.filter((l) => l.startsWith('Failed to load save slot'))).toHaveLength(3)
    expect(errors.filter((l) => l.includes('Unreadable save slot'))).toHaveLength(3)
  })

  test('a record whose state names no scene is refused: false, logged, Store untouched, no switch', () => {
    const s = game()
    const ls = s.window.localStorage
    const states = [{ gold: 1 }, { gold: 2, scene: '' }, { gold: 3, scene: null }, { gold: 4, scene: 7 }]
    states.forEach((state, i) => ls.setItem(`myGame_slot_${10 + i}`, JSON.stringify({ version: '1.0.0', timestamp: 1, state })))
    for (let i = 0; i < states.length; i++) expect(s.run(`SaveManager.Load(${10 + i})`)).toBe(false)
    expect(s.run('Store.Get("gold")')).toBe(10)
    expect(s.run('switches')).toEqual([])
    expect(s.consoleText('error').filter((l) => l.startsWith('Failed to load save slot'))).toHaveLength(states.length)
  })

  test('GetSlotInfo gives the local date text and the saved scene', () => {
    const s = game()
    s.window.localStorage.setItem(
      'myGame_slot_1',
      JSON.stringify({ version: '1.0.0', timestamp: 1_700_000_000_000, state: { scene: 'harbour', paused: false } }),
    )
    expect(s.run('SaveManager.GetSlotInfo()')).toEqual({
      date: new Date(1_700_000_000_000).toLocaleString(),
      scene: 'harbour',
    })
  })
})

describe('autosave stack', () => {
  test('LoadAutoSave restores the newest snapshot and re-enters its scene; Clear empties the stack', () => {
    const s = game()
    expect(s.run('SaveManager.HasAutoSave()')).toBe(false)
    s.run('SaveManager.LoadAutoSave()')
    expect(s.run('switches')).toEqual([])

    s.run('Store.Set("scene", "intro"); SaveManager.SaveAutoSave();')
    s.run('Store.Set("scene", "town"); Store.Set("gold", 3); SaveManager.SaveAutoSave();')
    s.run('Store.Set("gold", 0);')
    s.run('SaveManager.LoadAutoSave()')
    expect(s.run('Store.Get("gold")')).toBe(3)
    expect(s.run('switches')).toEqual([['town', undefined, undefined, undefined]])
    expect(s.run('SaveManager.HasAutoSave()')).toBe(true)

    s.run('SaveManager.ClearAutoSave()')
    expect(s.run('SaveManager.HasAutoSave()')).toBe(false)
    expect(s.consoleText('log').some((l) => l.endsWith('Clearing autosave stack'))).toBe(true)
  })
})

describe('game settings', () => {
  test('settings persist on set, are read back, and a corrupt record resets to defaults', () => {
    const s = game()
    s.run('SaveManager.SetGameSettings("textSpeed", 40); SaveManager.SetGameSettings("skip", true, false);')
    expect(JSON.parse(s.window.localStorage.getItem('myGame_settings')!)).toEqual({ textSpeed: 40 })
    expect(s.run('SaveManager.GetGameSettings("skip", false)')).toBe(true)
    expect(s.run('SaveManager.GetGameSettings("missing", "dflt")')).toBe('dflt')
    expect(s.run('SaveManager.GetGameSettings("toString", 1)')).toBe(1)

    for (const bad of ['{oops', '[1,2]', '7']) {
      const t = game()
      t.window.localStorage.setItem('myGame_settings', bad)
      expect(t.run('SaveManager.GetGameSettings("textSpeed", 30)')).toBe(30)
      expect(t.consoleText('error')).toEqual(['Settings corrupted, resetting to defaults.'])
      t.run('SaveManager.SetGameSettings("textSpeed", 50)')
      expect(JSON.parse(t.window.localStorage.getItem('myGame_settings')!)).toEqual({ textSpeed: 50 })
    }
  })
})
