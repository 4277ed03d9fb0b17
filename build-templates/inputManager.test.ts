import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

// The page with InputManager loaded; `pads` is what navigator.getGamepads() reports, and
// `frameRequests` counts animation-frame requests.
function page() {
  const s = createRuntimeSandbox()
  s.run(`
    var calls = [];
    var pads = [null, null, null, null];
    window.navigator = { getGamepads: function () { return pads; } };
    var frameRequests = 0;
    var realRequest = requestAnimationFrame;
    requestAnimationFrame = function (fn) { frameRequests++; return realRequest(fn); };
    function note(label) { return function (e) { calls.push(label + ":" + e.name + ":" + (e.code !== undefined ? e.code : e.button)); }; }
  `)
  s.load('inputManager.js')
  const key = (type: 'keydown' | 'keyup', code: string, repeat = false) => {
    const e = new s.window.KeyboardEvent(type, { code, key: code, repeat, cancelable: true })
    s.window.dispatchEvent(e)
    return e
  }
  const padEvent = (type: string, index: number) => {
    const e = new s.window.Event(type) as Event & { gamepad?: unknown }
    e.gamepad = s.run(`pads[${index}] || { index: ${index}, id: "Pad ${index}", connected: false, buttons: [] }`)
    s.window.dispatchEvent(e)
  }
  return { s, key, padEvent, calls: () => s.run<string[]>('calls.splice(0)') }
}

describe('registrations and dispatch', () => {
  test('a filtered handler sees only its key, after the unfiltered ones, however they were registered', () => {
    const { s, key, calls } = page()
    s.run(`
      InputManager.Register("KeyDown", "Space", note("space"));
      InputManager.Register("KeyDown", note("any"));
      InputManager.Register("KeyDown", "KeyA", note("a"));
      InputManager.Register("KeyUp", "Space", note("spaceUp"));
    `)
    key('keydown', 'Space')
    key('keydown', 'KeyB')
    key('keyup', 'Space')
    expect(calls()).toEqual(['any:KeyDown:Space', 'space:KeyDown:Space', 'any:KeyDown:KeyB', 'spaceUp:KeyUp:Space'])
  })

  test('Unregister works by identity and by list; UnregisterAll empties one list; empty entries are passed over', () => {
    const { s, key, calls } = page()
    s.run(`
      var h = note("h");
      InputManager.Register("KeyDown", h);
      InputManager.Register("KeyDown", null);
      InputManager.Register("KeyDown", h);
      InputManager.Register("KeyDown", "Space", h);
      InputManager.Unregister("KeyDown", h);
    `)
    key('keydown', 'Space')
    expect(calls()).toEqual(['h:KeyDown:Space']) // only the filtered one is left

    s.run('InputManager.Register("KeyDown", h); InputManager.UnregisterAll("KeyDown", "Space");')
    key('keydown', 'Space')
    expect(calls()).toEqual(['h:KeyDown:Space'])
    s.run('InputManager.UnregisterAll("KeyDown");')
    key('keydown', 'Space')
    expect(calls()).toEqual([])
  })

  test('a dispatch runs over the lists as they were when it began', () => {
    const { s, key, calls } = page()
    s.run(`
      var late = note("late");
      var second = note("second");
      InputManager.Register("KeyDown", function (e) {
        calls.push("first");
        InputManager.Unregister("KeyDown", second);
        InputManager.Register("KeyDown", late);
      });
      InputManager.Register("KeyDown", second);
    `)
    key('keydown', 'KeyQ')
    expect(calls()).toEqual(['first', 'second:KeyDown:KeyQ'])
    key('keydown', 'KeyQ')
    expect(calls()).toEqual(['first', 'late:KeyDown:KeyQ'])
  })

  test('a handler that returns a promise is awaited before the next; synchronous handlers can still prevent the default', async () => {
    const { s, key, calls } = page()
    s.run(`
      var release;
      InputManager.Register("KeyDown", "Tab", function () { calls.push("first"); });
      InputManager.Register("KeyDown", "Tab", function (e) { e.originalEvent.preventDefault(); calls.push("second"); });
      InputManager.Register("KeyDown", "Enter", function () {
        calls.push("slow start");
        return new Promise(function (r) { release = r; }).then(function () { calls.push("slow end"); });
      });
      InputManager.Register("KeyDown", "Enter", note("after"));
    `)
    expect(key('keydown', 'Tab').defaultPrevented).toBe(true)
    expect(calls()).toEqual(['first', 'second'])

    key('keydown', 'Enter')
    await new Promise((r) => setTimeout(r, 10))
    expect(calls()).toEqual(['slow start'])
    s.run('release()')
    await new Promise((r) => setTimeout(r, 10))
    expect(calls()).toEqual(['slow end', 'after:KeyDown:Enter'])
  })
})

describe('keyboard', () => {
  test('a held key is one entry and repeats as KeyDown with repeat true, until released or the page loses focus', () => {
    const { s, key } = page()
    s.run('var repeats = []; InputManager.Register("KeyDown", "KeyW", function (e) { repeats.push(e.repeat); });')
    key('keydown', 'KeyW')
    key('keydown', 'KeyW', true)
    key('keydown', 'KeyW', true)
    expect(s.run('repeats')).toEqual([false, true, true])
    expect(s.run('InputManager.IsKeyDown("KeyW")')).toBe(true)
    key('keyup', 'KeyW')
    expect(s.run('InputManager.IsKeyDown("KeyW")')).toBe(false)

    key('keydown', 'ShiftLeft')
    s.window.dispatchEvent(new s.window.Event('blur'))
    expect(s.run('InputManager.IsKeyDown("ShiftLeft")')).toBe(false)
  })
})

describe('gamepads', () => {
  test('buttons are sampled once per frame while a pad is connected, and filters match by number or text', () => {
    const { s, padEvent, calls } = page()
    s.frame(16)
    expect(s.run('frameRequests')).toBe(0) // no pad, no polling

    s.run(`
      InputManager.Register("GamepadConnected", function (e) { calls.push("connected:" + e.gamepadIndex + ":" + e.id); });
      InputManager.Register("GamepadConnected", 0, note("never"));
      InputManager.Register("GamepadButtonDown", InputManager.GamepadButton.A, function (e) { calls.push("A down " + e.value); });
      InputManager.Register("GamepadButtonUp", "0", note("A up"));
      InputManager.Register("GamepadButtonDown", note("any"));
      var button = function (pressed, value) { return { pressed: pressed, value: value }; };
      pads[1] = { index: 1, id: "Test pad", connected: true, buttons: [button(false, 0), button(false, 0)] };
    `)
    padEvent('gamepadconnected', 1)
    expect(calls()).toEqual(['connected:1:Test pad'])
    expect(s.run('InputManager.IsGamepadButtonDown(1, 0)')).toBe(false)

    s.run('pads[1].buttons[0] = button(true, 0.75); pads[1].buttons[1] = button(true, 1);')
    s.frame(16)
    s.frame(16) // still held: no second event
    expect(calls()).toEqual(['any:GamepadButtonDown:0', 'A down 0.75', 'any:GamepadButtonDown:1'])
    expect(s.run('InputManager.IsGamepadButtonDown(1, InputManager.GamepadButton.A)')).toBe(true)
    expect(s.run('InputManager.IsGamepadButtonDown(0, 0)')).toBe(false)

    s.run('pads[1].buttons[0] = button(false, 0);')
    s.frame(16)
    expect(calls()).toEqual(['A up:GamepadButtonUp:0'])

    padEvent('gamepaddisconnected', 1)
    s.run('pads[1] = null;')
    expect(s.run('InputManager.IsGamepadButtonDown(1, 1)')).toBe(false)
    s.frame(16)
    const requests = s.run<number>('frameRequests')
    s.frame(16)
    s.frame(16)
    expect(s.run('frameRequests')).toBe(requests) // polling ended with the last pad
  })

  test('a pad the page could already see when the file loaded is polled without a connection event', () => {
    const s = createRuntimeSandbox()
    s.run(`
      var seen = [];
      window.navigator = { getGamepads: function () { return [{ index: 0, id: "early", connected: true, buttons: [{ pressed: true, value: 1 }] }]; } };
    `)
    s.load('inputManager.js')
    s.run('InputManager.Register("GamepadButtonDown", function (e) { seen.push(e.gamepadIndex + "/" + e.button); });')
    s.frame(16)
    expect(s.run('seen')).toEqual(['0/0'])
  })
})
