// The scene prototype: lifecycle helpers, scene-local variables and the helpers attached to every
// named element of a mounted scene. Compiled scene scripts create their scene objects from it.

// Scene names are plain string keys: a record without a prototype takes any name, "__proto__" included.
if (!window.scenes) window.scenes = Object.create(null);

(function () {
  var hasOwn = Object.prototype.hasOwnProperty;
  var BLOCKED_EVENTS = [
    "click",
    "mousedown",
    "mouseup",
    "mousemove",
    "mouseenter",
    "mouseleave",
    "mouseover",
    "mouseout",
    "pointerdown",
    "pointerup",
    "pointermove",
  ];

  function classesWithPrefix(el, prefix) {
    var found = [];
    for (var i = 0; i < el.classList.length; i++) {
      if (el.classList[i].indexOf(prefix) === 0) found.push(el.classList[i]);
    }
    return found;
  }

  function removeClassesWithPrefix(el, prefix) {
    classesWithPrefix(el, prefix).forEach(function (c) {
      el.classList.remove(c);
    });
  }

  function readJsonData(el, name) {
    var text = el.dataset[name];
    if (!text) return null;
    try {
      return JSON.parse(text);
    } catch (e) {
      return null;
    }
  }

  function now() {
    return typeof performance !== "undefined" && performance.now ? performance.now() : Date.now();
  }

  // Fires a clip's event markers against its own clock; one per animator element.
  function MarkerTimer(el) {
    this.el = el;
    this.clipId = null;
    this.start = null;
    this.firedThrough = 0;
    this.frame = null;
    this.pausedAt = null;
  }

  MarkerTimer.prototype.entry = function () {
    var table = this.el.__zvanimEvents;
    if (!table || this.clipId === null || !hasOwn.call(table, this.clipId)) return null;
    var e = table[this.clipId];
    return e && Array.isArray(e.markers) && e.markers.length ? e : null;
  };

  MarkerTimer.prototype.halt = function () {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
  };

  MarkerTimer.prototype.reset = function () {
    this.halt();
    this.clipId = null;
    this.start = null;
    this.firedThrough = 0;
    this.pausedAt = null;
  };

  MarkerTimer.prototype.begin = function (clipId, elapsed) {
    this.halt();
    this.clipId = clipId;
    this.pausedAt = null;
    if (!this.entry()) {
      this.start = null; // a clip without markers plays as pure CSS
      return;
    }
    this.start = now() - elapsed;
    this.firedThrough = elapsed;
    this.schedule();
  };

  MarkerTimer.prototype.schedule = function () {
    var self = this;
    this.frame = requestAnimationFrame(function () {
      self.frame = null;
      self.tick();
    });
  };

  MarkerTimer.prototype.cap = function (e) {
    var d = e.durationMs;
    return e.iterationCount === "infinite" ? Infinity : d * Number(e.iterationCount);
  };

  MarkerTimer.prototype.tick = function () {
    var e = this.entry();
    if (!e || this.start === null || !(e.durationMs > 0)) return;
    var cap = this.cap(e);
    var elapsed = Math.min(now() - this.start, cap);
    this.fireBetween(e, this.firedThrough, elapsed);
    this.firedThrough = elapsed;
    if (elapsed >= cap) return;
    this.schedule();
  };

  // Fires every marker that falls in (from, to] of the clip's timeline, once per cycle crossed.
  MarkerTimer.prototype.fireBetween = function (e, from, to) {
    if (!(to > from)) return;
    var d = e.durationMs;
    var fromCycle = Math.floor(from / d);
    var fromPos = from - fromCycle * d;
    var toCycle = 0;
    var toPos = 0;
    if (to > 0) {
      toCycle = Math.ceil(to / d) - 1;
      toPos = to - toCycle * d;
    }
    if (toCycle === fromCycle) {
      this.fireRange(e, fromPos, toPos);
    } else if (toCycle - fromCycle > 1000) {
      this.fireRange(e, 0, toPos);
    } else {
      this.fireRange(e, fromPos, d);
      for (var c = fromCycle + 1; c < toCycle; c++) this.fireRange(e, 0, d);
      this.fireRange(e, 0, toPos);
    }
  };

  MarkerTimer.prototype.fireRange = function (e, from, to) {
    var d = e.durationMs;
    for (var i = 0; i < e.markers.length; i++) {
      var m = e.markers[i];
      var at = m.time * d;
      if (at > from && at <= to && typeof m.fire === "function") {
        try {
          m.fire();
        } catch (err) {
          logError("Animation marker handler failed:", err);
        }
      }
    }
  };

  MarkerTimer.prototype.pause = function () {
    if (this.frame === null || this.start === null) return;
    var e = this.entry();
    this.halt();
    this.pausedAt = e ? Math.min(now() - this.start, this.cap(e)) : now() - this.start;
  };

  MarkerTimer.prototype.resume = function () {
    if (this.clipId === null || this.pausedAt === null || this.frame !== null) return;
    this.start = now() - this.pausedAt;
    this.pausedAt = null;
    this.schedule();
  };

  function markerTimerOf(el) {
    if (!el.__zvMarkerTimer) el.__zvMarkerTimer = new MarkerTimer(el);
    return el.__zvMarkerTimer;
  }

  function installVisibilityHelpers(el) {
    el.hide = function () {
      el.classList.add("zv-hidden");
    };
    el.show = function () {
      el.classList.remove("zv-hidden");
    };
    el.isHidden = function () {
      return el.classList.contains("zv-hidden");
    };
    el.toggleVisibility = function () {
      el.classList.toggle("zv-hidden");
    };
    el.disableEvents = function () {
      if (el.__zvEventBlocker) return;
      var blocker = function (ev) {
        // Immediate: handlers on the element itself must not run either.
        ev.stopImmediatePropagation();
        ev.preventDefault();
      };
      el.__zvEventBlocker = blocker;
      el.style.pointerEvents = "none";
      el.setAttribute("data-hover-disabled", "true");
      BLOCKED_EVENTS.forEach(function (type) {
        el.addEventListener(type, blocker, true);
      });
    };
    el.enableEvents = function () {
      var blocker = el.__zvEventBlocker;
      el.style.pointerEvents = "";
      el.removeAttribute("data-hover-disabled");
      if (!blocker) return;
      BLOCKED_EVENTS.forEach(function (type) {
        el.removeEventListener(type, blocker, true);
      });
      el.__zvEventBlocker = null;
    };
  }

  function installStateHelpers(el, base) {
    var statePrefix = base + "--";
    var pending = null; // the wait of the last setState: {resolve, listener}

    el.getState = function () {
      var found = classesWithPrefix(el, statePrefix);
      return found.length ? found[0].slice(statePrefix.length) : null;
    };

    el.setState = function (state, repeat) {
      if (repeat === undefined) repeat = true;
      if (repeat === false && el.getState() === state) return Promise.resolve();
      if (pending) {
        el.removeEventListener("animationend", pending.listener);
        pending.resolve();
        pending = null;
      }
      removeClassesWithPrefix(el, statePrefix);
      if (state === undefined || state === null || state === "") {
        logError("Invalid state: " + state + " on " + base);
        return Promise.resolve();
      }
      void el.offsetWidth; // reflow, so that re-adding the same class restarts its animation
      el.classList.add(statePrefix + state);
      var name = getComputedStyle(el).animationName;
      if (!name || name === "none") return Promise.resolve();
      return new Promise(function (resolve) {
        var wait = {
          resolve: resolve,
          listener: function () {
            el.removeEventListener("animationend", wait.listener);
            if (pending === wait) pending = null;
            resolve();
          },
        };
        pending = wait;
        el.addEventListener("animationend", wait.listener);
      });
    };
  }

  function installAnimatorControls(el, base) {
    var playingPrefix = base + "--playing-";
    var timer = markerTimerOf(el);
    var active = null;

    function resolveClip(clipKey) {
      if (clipKey === undefined || clipKey === null) return el.dataset.animatorDefaultClip || null;
      var clips = readJsonData(el, "animatorClips");
      var key = String(clipKey);
      if (clips && hasOwn.call(clips, key)) return clips[key];
      return key;
    }

    el.play = function (clipKey) {
      var id = resolveClip(clipKey);
      if (!id) return;
      removeClassesWithPrefix(el, playingPrefix);
      timer.reset();
      el.classList.add(playingPrefix + id);
      active = id;
      timer.begin(id, 0);
    };
    el.pause = function () {
      el.style.setProperty("--zvanim-play-state", "paused");
      timer.pause();
    };
    el.resume = function () {
      el.style.removeProperty("--zvanim-play-state");
      if (active !== null) timer.resume();
    };
    el.stop = function () {
      removeClassesWithPrefix(el, playingPrefix);
      el.style.removeProperty("--zvanim-play-state");
      timer.reset();
      active = null;
    };
    el.restart = function (clipKey) {
      var id = clipKey === undefined || clipKey === null ? active : resolveClip(clipKey);
      if (!id) return;
      removeClassesWithPrefix(el, playingPrefix);
      el.style.removeProperty("--zvanim-play-state");
      void el.offsetWidth; // restart the CSS animations when the same class comes back
      el.classList.add(playingPrefix + id);
      active = id;
      timer.reset();
      timer.begin(id, 0);
    };
  }

  function installParticleControls(el) {
    ["start", "stop", "pause", "resume", "burst"].forEach(function (op) {
      el[op] = function () {
        var engine = el._particleEngine;
        if (engine && typeof engine[op] === "function") return engine[op].apply(engine, arguments);
      };
    });
  }

  function installHelpers(el) {
    installVisibilityHelpers(el);
    var base = null;
    for (var i = 0; i < el.classList.length; i++) {
      if (el.classList[i].indexOf("scene-") === 0) {
        base = el.classList[i];
        break;
      }
    }
    if (!base) return;
    installStateHelpers(el, base);
    if (el.dataset.animator === "true") installAnimatorControls(el, base);
    if (el.dataset.particles === "true") installParticleControls(el);
  }

  window.scenes.sceneBase = {
    vars: {},
    dom: null,

    startAttachedScenes: function () {
      if (typeof this.onEnter === "function") this.onEnter();
      var attached = Array.isArray(this.attachedScenes) ? this.attachedScenes.slice() : [];
      for (var i = 0; i < attached.length; i++) {
        var sub = attached[i];
        if (sub && typeof sub.startAttachedScenes === "function") sub.startAttachedScenes();
      }
      if (typeof this.onStart === "function") this.onStart();
    },

    onUnmounted: function () {
      if (typeof this.onExit === "function") this.onExit();
      if (this.dom) {
        var attached = Array.isArray(this.attachedScenes) ? this.attachedScenes.slice() : [];
        for (var i = 0; i < attached.length; i++) {
          if (attached[i] && typeof attached[i].onUnmounted === "function") attached[i].onUnmounted();
        }
        if (this.root && this.root.parentNode) this.root.parentNode.removeChild(this.root);
      }
      this.dom = null;
    },

    getLocalVar: function (id, defaultValue) {
      if (this.vars && hasOwn.call(this.vars, id)) return this.vars[id];
      return defaultValue === undefined ? null : defaultValue;
    },

    setLocalVar: function (id, value) {
      // A scene without variables of its own gets its own record, never the shared prototype's.
      if (!hasOwn.call(this, "vars") || !this.vars) this.vars = Object.assign({}, this.vars);
      this.vars[id] = value;
    },

    _setupDomHelpers: function () {
      var dom = this.dom;
      if (!dom) return;
      Object.keys(dom).forEach(function (key) {
        var el = dom[key];
        if (el && el.nodeType === 1) installHelpers(el);
      });
    },
  };
})();
