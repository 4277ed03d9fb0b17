// Log functions, the asset registry and the game's global state.
// Classic script: every top-level `var` here is a global of the game page.

var Logger = (function () {
  var listeners = [];
  return {
    Register: function (fn) {
      if (typeof fn === "function") listeners.push(fn);
    },
    Unregister: function (fn) {
      var i = listeners.indexOf(fn);
      if (i !== -1) listeners.splice(i, 1);
    },
    _dispatch: function (level, args) {
      var snapshot = listeners.slice();
      for (var i = 0; i < snapshot.length; i++) {
        try {
          snapshot[i](level, args);
        } catch (e) {
          // Not through logError: a failing listener must not feed itself.
          console.error("Logger listener failed:", e);
        }
      }
    },
  };
})();

// "file.js:line" of the nearest caller outside this file, read from the textual stack trace;
// null where the platform gives none.
function _logCallerLocation() {
  var stack;
  try {
    stack = new Error().stack;
  } catch (e) {
    return null;
  }
  if (typeof stack !== "string") return null;
  var lines = stack.split("\n");
  for (var i = 0; i < lines.length; i++) {
    var m = /([^\s(@]+):(\d+):(\d+)\)?$/.exec(lines[i].trim());
    if (!m) continue;
    var file = m[1].split(/[?#]/)[0];
    if (/store\.js$/.test(file)) continue;
    return file.split("/").pop() + ":" + m[2];
  }
  return null;
}

function _logWrite(method, level, args) {
  var where = _logCallerLocation();
  var line = args.slice();
  if (where) {
    var prefix = "[" + where + "]";
    if (typeof line[0] === "string") line[0] = prefix + " " + line[0];
    else line.unshift(prefix);
  }
  console[method].apply(console, line);
  Logger._dispatch(level, args);
}

function log() {
  _logWrite("log", "log", Array.prototype.slice.call(arguments));
}

function logWarning() {
  _logWrite("warn", "warn", Array.prototype.slice.call(arguments));
}

function logError() {
  _logWrite("error", "error", Array.prototype.slice.call(arguments));
}

var ASSET_MANIFEST = @@ASSET_MANIFEST@@;

var CHARACTER_REGISTRY = @@CHARACTER_REGISTRY@@;

var Assets = (function () {
  var extras = new Map(); // kind -> Map(name -> data)
  var fileCache = new Map(); // "kind:key" -> promise
  var manifest = Array.isArray(ASSET_MANIFEST) ? ASSET_MANIFEST : [];
  var characters = CHARACTER_REGISTRY && typeof CHARACTER_REGISTRY === "object" ? CHARACTER_REGISTRY : {};
  var hasOwn = Object.prototype.hasOwnProperty;

  function get(key, kind) {
    var wanted = String(key);
    var withKind = kind !== undefined && kind !== null;
    if (withKind) {
      var ofKind = extras.get(String(kind));
      if (ofKind && ofKind.has(wanted)) return ofKind.get(wanted);
    }
    for (var i = 0; i < manifest.length; i++) {
      var e = manifest[i];
      if (!e) continue;
      if (withKind && e.kind !== kind) continue;
      if (e.key === wanted || e.name === wanted) return e;
    }
    return null;
  }

  function typed(kind, name) {
    var e = get(name, kind);
    if (!e) {
      // Straight to the console: these misses are the author's to see, not the log listeners'.
      console.warn("Assets: " + kind + ' "' + name + '" not found');
      return null;
    }
    return { url: e.path, e: e };
  }

  function lodeFileFromURL(url) {
    var normalised = String(url).toLowerCase().replace(/ /g, "_");
    return fetch(normalised).then(function (res) {
      if (!res.ok) throw new Error("HTTP " + res.status + ' loading "' + normalised + '"');
      return res.json();
    });
  }

  return {
    Get: get,
    GetAll: function (kind) {
      return manifest.filter(function (e) {
        return e && e.kind === kind;
      });
    },
    GetImage: function (name) {
      return typed("image", name);
    },
    GetAudio: function (name) {
      return typed("audio", name);
    },
    GetVideo: function (name) {
      return typed("video", name);
    },
    GetModel: function (name) {
      return typed("model", name);
    },
    GetChapter: function (key) {
      return typed("chapter", key);
    },
    GetCharacter: function (key) {
      var k = String(key);
      return hasOwn.call(characters, k) ? characters[k] : null;
    },
    GetVariant: function (key, variantName) {
      var c = this.GetCharacter(key);
      if (!c) return null;
      var variants = c.variants || c.emotes;
      var n = String(variantName);
      if (!variants || typeof variants !== "object" || !hasOwn.call(variants, n)) return null;
      var v = variants[n];
      // An older character file may give a variant as its image path alone.
      if (typeof v === "string") return { image: v, properties: {} };
      return v == null ? null : v;
    },
    Register: function (name, kind, data) {
      var k = String(kind);
      if (!extras.has(k)) extras.set(k, new Map());
      extras.get(k).set(String(name), data);
    },
    LoadFile: function (key, kind) {
      var cacheKey = kind + ":" + key;
      if (fileCache.has(cacheKey)) return fileCache.get(cacheKey);
      var entry = get(key, kind);
      if (!entry) return Promise.reject(new Error('Asset "' + key + '" (' + kind + ") not found in manifest"));
      var p = lodeFileFromURL(entry.path).catch(function (err) {
        if (fileCache.get(cacheKey) === p) fileCache.delete(cacheKey);
        throw err;
      });
      fileCache.set(cacheKey, p);
      return p;
    },
    LodeFileFromURL: lodeFileFromURL,
  };
})();

var Store = (function () {
  var hasOwn = Object.prototype.hasOwnProperty;
  // No prototype: variable names such as "constructor" or "__proto__" are ordinary keys.
  var vars = Object.create(null);
  var defaults = @@DEFAULT_VARIABLES@@;
  if (defaults && typeof defaults === "object") {
    Object.keys(defaults).forEach(function (k) {
      vars[k] = defaults[k];
    });
  }
  var listeners = new Map(); // key -> [handler]
  var paused = false;

  return {
    Get: function (key, defaultValue) {
      if (!(key in vars)) vars[key] = defaultValue;
      return vars[key];
    },
    Set: function (key, value) {
      log("Store set:", key, "=", value);
      var previous = vars[key];
      vars[key] = value;
      var old = previous === undefined || previous === null ? value : previous;
      var list = listeners.get(key);
      if (!list) return;
      var snapshot = list.slice();
      for (var i = 0; i < snapshot.length; i++) {
        try {
          snapshot[i](value, old);
        } catch (e) {
          // One faulty listener must not keep the others (or a scene switch) from running.
          logError("Store listener for", key, "failed:", e);
        }
      }
    },
    Register: function (key, handle) {
      if (typeof handle !== "function") return;
      if (!listeners.has(key)) listeners.set(key, []);
      listeners.get(key).push(handle);
    },
    Unregister: function (key, handle) {
      var list = listeners.get(key);
      if (!list) return;
      var kept = list.filter(function (h) {
        return h !== handle;
      });
      if (kept.length) listeners.set(key, kept);
      else listeners.delete(key);
    },
    GetState: function () {
      var snapshot = {};
      Object.keys(vars).forEach(function (k) {
        snapshot[k] = vars[k];
      });
      snapshot.paused = paused;
      return snapshot;
    },
    SetState: function (data) {
      if (!data || typeof data !== "object") return;
      Object.keys(data).forEach(function (k) {
        if (k !== "paused") vars[k] = data[k];
      });
      paused = hasOwn.call(data, "paused") ? Boolean(data.paused) : false;
    },
  };
})();
