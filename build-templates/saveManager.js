// Save slots and game settings in local storage, and the in-memory autosave stack.

var SaveManager = (function () {
  var SLOT_PREFIX = "myGame_slot_";
  var SETTINGS_KEY = "myGame_settings";
  var SAVE_VERSION = "1.0.0";

  var autoSaves = [];
  var settings = null;

  function slotKey(slot) {
    return SLOT_PREFIX + (slot === undefined ? 1 : slot);
  }

  function isRecord(v) {
    return v !== null && typeof v === "object" && !Array.isArray(v);
  }

  // The stored record of a slot; null when empty; throws when the text is not a usable record.
  function readRecord(slot) {
    var text = localStorage.getItem(slotKey(slot));
    if (!text) return null;
    var record = JSON.parse(text);
    if (!isRecord(record) || !isRecord(record.state)) throw new Error("save record has no state");
    return record;
  }

  function switchTo(sceneName) {
    var pending = SceneManager.SwitchScene(sceneName);
    if (pending && typeof pending.catch === "function") {
      pending.catch(function (e) {
        logError("Switching to the saved scene failed:", e);
      });
    }
  }

  function loadSettings() {
    if (settings) return settings;
    var text = localStorage.getItem(SETTINGS_KEY);
    settings = {};
    if (!text) return settings;
    try {
      var parsed = JSON.parse(text);
      if (!isRecord(parsed)) throw new Error("not a settings record");
      settings = parsed;
    } catch (e) {
      console.error("Settings corrupted, resetting to defaults.");
    }
    return settings;
  }

  return {
    Save: function (slot) {
      if (slot === undefined) slot = 1;
      var record = { version: SAVE_VERSION, timestamp: Date.now(), state: Store.GetState() };
      localStorage.setItem(slotKey(slot), JSON.stringify(record));
      console.log("Game saved to slot " + slot);
    },

    Load: function (slot) {
      if (slot === undefined) slot = 1;
      var record;
      try {
        record = readRecord(slot);
      } catch (e) {
        console.error("Failed to load save slot", slot, e);
        return false;
      }
      if (!record) return false;
      // A record without a scene would switch to a scene named "undefined" and leave the game on a
      // blank stage; such a slot is refused before the Store is touched.
      var scene = record.state.scene;
      if (typeof scene !== "string" || scene.trim() === "") {
        console.error("Failed to load save slot", slot, new Error("save record names no scene"));
        return false;
      }
      Store.SetState(record.state);
      switchTo(record.state.scene);
      return true;
    },

    Exists: function (slot) {
      return Boolean(localStorage.getItem(slotKey(slot)));
    },

    // A slot that cannot be read is reported and shown as empty: a save menu listing its slots
    // must not break on one damaged entry.
    GetSlotInfo: function (slot) {
      if (slot === undefined) slot = 1;
      var record;
      try {
        record = readRecord(slot);
      } catch (e) {
        logError("Unreadable save slot", slot, e);
        return null;
      }
      if (!record) return null;
      return { date: new Date(record.timestamp).toLocaleString(), scene: record.state.scene };
    },

    SaveAutoSave: function () {
      autoSaves.push(Store.GetState());
    },

    HasAutoSave: function () {
      return autoSaves.length > 0;
    },

    LoadAutoSave: function () {
      if (autoSaves.length === 0) return;
      Store.SetState(autoSaves.pop());
      switchTo(Store.GetState().scene);
    },

    ClearAutoSave: function () {
      log("Clearing autosave stack");
      autoSaves.length = 0;
    },

    GetGameSettings: function (key, defaultValue) {
      var s = loadSettings();
      if (!Object.prototype.hasOwnProperty.call(s, key) || s[key] === undefined) return defaultValue;
      return s[key];
    },

    SetGameSettings: function (key, value, doSave) {
      loadSettings()[key] = value;
      if (doSave === undefined || doSave) this.SaveGameSettings();
    },

    SaveGameSettings: function () {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(loadSettings()));
    },
  };
})();
