// Keyboard and gamepad input as events that scene scripts subscribe to, optionally for one key or
// button only, and the keys and buttons held at this moment.

var InputManager = (function () {
  var GamepadButton = Object.freeze({
    A: 0,
    B: 1,
    X: 2,
    Y: 3,
    LeftBumper: 4,
    RightBumper: 5,
    LeftTrigger: 6,
    RightTrigger: 7,
    Back: 8,
    Start: 9,
    LeftStick: 10,
    RightStick: 11,
    DPadUp: 12,
    DPadDown: 13,
    DPadLeft: 14,
    DPadRight: 15,
    Home: 16,
  });

  // Listener key → ordered handler list. A filtered registration lives under "<event>:<filter>",
  // so the button filter 0 and the text "0" meet in one list.
  var listeners = Object.create(null);
  var heldKeys = new Set();
  var padButtons = new Map(); // gamepad index → set of held button indices
  var pollFrame = null;

  function listenerKey(eventName, filter, filtered) {
    return filtered ? eventName + ":" + String(filter) : String(eventName);
  }

  function register(key, handler) {
    (listeners[key] || (listeners[key] = [])).push(handler);
  }

  function unregister(key, handler) {
    var list = listeners[key];
    if (!list) return;
    for (var i = list.length - 1; i >= 0; i--) {
      if (list[i] === handler) list.splice(i, 1);
    }
  }

  // Handlers run one after another; one that returns a promise is awaited before the next starts.
  // Synchronous handlers therefore all run inside the browser's event, where preventDefault on the
  // original event still counts. A throw ends the dispatch and surfaces as the page's error.
  function runInOrder(handlers, record, from) {
    for (var i = from; i < handlers.length; i++) {
      var handler = handlers[i];
      if (typeof handler !== "function") continue;
      var result = handler(record);
      if (result && typeof result.then === "function") {
        var next = i + 1;
        return Promise.resolve(result).then(function () {
          return runInOrder(handlers, record, next);
        });
      }
    }
    return Promise.resolve();
  }

  // Unfiltered handlers first, then those registered for this event's filter value; each list is
  // taken as it stands now, so handlers that register or unregister others change later dispatches only.
  function dispatch(eventName, fields, filter) {
    var record = { name: eventName };
    for (var k in fields) record[k] = fields[k];
    var handlers = (listeners[eventName] || []).slice();
    if (filter !== undefined) handlers = handlers.concat(listeners[listenerKey(eventName, filter, true)] || []);
    return runInOrder(handlers, record, 0);
  }

  // The browser listeners start a dispatch and do not wait for it.
  function fire(eventName, fields, filter) {
    dispatch(eventName, fields, filter);
  }

  // ---- keyboard ---------------------------------------------------------------------------

  window.addEventListener("keydown", function (e) {
    heldKeys.add(e.code);
    fire("KeyDown", { code: e.code, key: e.key, repeat: !!e.repeat, originalEvent: e }, e.code);
  });

  window.addEventListener("keyup", function (e) {
    heldKeys.delete(e.code);
    fire("KeyUp", { code: e.code, key: e.key, originalEvent: e }, e.code);
  });

  // Keys released while the page has no focus send no key-up here; forget them rather than
  // report them held for ever.
  window.addEventListener("blur", function () {
    heldKeys.clear();
  });

  // ---- gamepads ---------------------------------------------------------------------------

  function connectedPads() {
    var nav = window.navigator;
    if (!nav || typeof nav.getGamepads !== "function") return [];
    var list;
    try {
      list = nav.getGamepads();
    } catch (e) {
      return []; // refused outside secure contexts
    }
    var pads = [];
    for (var i = 0; list && i < list.length; i++) {
      var pad = list[i];
      if (pad && pad.connected !== false) pads.push(pad);
    }
    return pads;
  }

  function heldButtons(index) {
    var held = padButtons.get(index);
    if (!held) {
      held = new Set();
      padButtons.set(index, held);
    }
    return held;
  }

  function pollPad(pad) {
    var held = heldButtons(pad.index);
    var buttons = pad.buttons || [];
    for (var b = 0; b < buttons.length; b++) {
      var button = buttons[b];
      var pressed = !!(button && button.pressed);
      if (pressed && !held.has(b)) {
        held.add(b);
        var value = button && typeof button.value === "number" ? button.value : 1;
        fire("GamepadButtonDown", { gamepadIndex: pad.index, button: b, value: value }, b);
      } else if (!pressed && held.has(b)) {
        held.delete(b);
        fire("GamepadButtonUp", { gamepadIndex: pad.index, button: b }, b);
      }
    }
  }

  // Pads are sampled once per animation frame, and only while one is connected: a page without a
  // pad requests no frames for it. The next frame is asked for first, so a handler that throws
  // does not end the polling.
  function pollTick() {
    pollFrame = null;
    var pads = connectedPads();
    if (pads.length > 0) startPolling();
    pads.forEach(pollPad);
  }

  function startPolling() {
    if (pollFrame === null && typeof requestAnimationFrame === "function") {
      pollFrame = requestAnimationFrame(pollTick);
    }
  }

  window.addEventListener("gamepadconnected", function (e) {
    var pad = e.gamepad;
    if (!pad) return;
    padButtons.set(pad.index, new Set());
    fire("GamepadConnected", { gamepadIndex: pad.index, id: pad.id });
    startPolling();
  });

  window.addEventListener("gamepaddisconnected", function (e) {
    var pad = e.gamepad;
    if (!pad) return;
    padButtons.delete(pad.index);
    fire("GamepadDisconnected", { gamepadIndex: pad.index });
  });

  // A pad the page could already see before this file ran announces no connection.
  if (connectedPads().length > 0) startPolling();

  return {
    GamepadButton: GamepadButton,

    Register: function (eventName, filter, handler) {
      if (arguments.length >= 3) register(listenerKey(eventName, filter, true), handler);
      else register(listenerKey(eventName), filter);
    },

    Unregister: function (eventName, filter, handler) {
      if (arguments.length >= 3) unregister(listenerKey(eventName, filter, true), handler);
      else unregister(listenerKey(eventName), filter);
    },

    UnregisterAll: function (eventName, filter) {
      var key = filter !== undefined ? listenerKey(eventName, filter, true) : listenerKey(eventName);
      delete listeners[key];
    },

    IsKeyDown: function (code) {
      return heldKeys.has(code);
    },

    IsGamepadButtonDown: function (gamepadIndex, button) {
      var held = padButtons.get(Number(gamepadIndex));
      return !!held && held.has(Number(button));
    },
  };
})();
