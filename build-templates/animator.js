// Animator playback for compiled scenes: clip switching by class and the marker timer that fires
// timed handler calls. A classic script; it defines the global `ZvAnimator`.
//
// Compiled scenes write on every animator element: data-animator="true", data-animator-clips (clip
// name -> clip ID, JSON), data-animator-default-clip, and for clips with markers the property
// `__zvanimEvents` (clip ID -> { durationMs, iterationCount, markers: [{ time, fire }] }).
// `ZvAnimator.installControls(element, baseClass)` gives such an element play(), pause(), resume(),
// stop() and restart(); the scene runtime calls it from its DOM helper set-up.
(function (global) {
  'use strict';

  var PLAY_STATE = '--zvanim-play-state';
  var MAX_CYCLES_CAUGHT_UP = 1000;

  function defaultClock() {
    var perf = global.performance;
    return {
      now: function () { return perf && perf.now ? perf.now() : Date.now(); },
      requestFrame: function (fn) { return global.requestAnimationFrame ? global.requestAnimationFrame(fn) : setTimeout(fn, 16); },
      cancelFrame: function (id) { if (global.cancelAnimationFrame) global.cancelAnimationFrame(id); else clearTimeout(id); }
    };
  }

  /**
   * The in-cycle ranges (from, to] that a step from fired-through time f to elapsed time e covers, for
   * cycle length d. Each marker fires once per cycle it passes, a cycle's end (position d) included.
   */
  function markerRanges(f, e, d) {
    if (!(d > 0) || !(e > f)) return [];
    var cf = Math.floor(f / d);
    var pf = f - cf * d;
    var ce = e > 0 ? Math.ceil(e / d) - 1 : 0;
    var pe = e > 0 ? e - ce * d : 0;
    if (ce === cf) return [[pf, pe]];
    if (ce - cf > MAX_CYCLES_CAUGHT_UP) return [[0, pe]];
    var ranges = [[pf, d]];
    for (var c = cf + 1; c < ce; c++) ranges.push([0, d]);
    ranges.push([0, pe]);
    return ranges;
  }

  function fireRange(entry, from, to) {
    var d = entry.durationMs;
    var markers = entry.markers || [];
    for (var i = 0; i < markers.length; i++) {
      var at = markers[i].time * d;
      if (at > from && at <= to) {
        try {
          markers[i].fire();
        } catch (error) {
          if (typeof logError === 'function') logError('Animator marker handler failed:', error);
          else console.error('Animator marker handler failed:', error);
        }
      }
    }
  }

  /** One marker timer per animator element; it follows its own clock, not the CSS animation. */
  function createMarkerTimer(element, clock) {
    clock = clock || defaultClock();
    var clipId = null;
    var start = null;
    var firedThrough = 0;
    var frame = null;
    var pausedElapsed = null;

    function entryFor(id) {
      var table = element.__zvanimEvents;
      var entry = table && id != null ? table[id] : null;
      return entry && entry.markers && entry.markers.length ? entry : null;
    }

    function cancel() {
      if (frame !== null) clock.cancelFrame(frame);
      frame = null;
    }

    function tick() {
      frame = null;
      var entry = entryFor(clipId);
      var d = entry ? Number(entry.durationMs) : 0;
      if (!entry || start === null || !(d > 0)) return;
      var cap = entry.iterationCount === 'infinite' ? Infinity : d * Number(entry.iterationCount);
      var elapsed = Math.min(clock.now() - start, cap);
      var ranges = markerRanges(firedThrough, elapsed, d);
      var scaled = { durationMs: d, markers: entry.markers };
      for (var i = 0; i < ranges.length; i++) fireRange(scaled, ranges[i][0], ranges[i][1]);
      if (elapsed > firedThrough) firedThrough = elapsed;
      if (elapsed >= cap) return;
      frame = clock.requestFrame(tick);
    }

    return {
      start: function (id) {
        cancel();
        clipId = id;
        pausedElapsed = null;
        firedThrough = 0;
        start = entryFor(id) ? clock.now() : null;
        if (start !== null) frame = clock.requestFrame(tick);
      },
      pause: function () {
        if (frame === null || start === null) return;
        cancel();
        pausedElapsed = clock.now() - start;
      },
      resume: function () {
        if (pausedElapsed === null || clipId === null || frame !== null) return;
        start = clock.now() - pausedElapsed;
        pausedElapsed = null;
        frame = clock.requestFrame(tick);
      },
      reset: function () {
        cancel();
        clipId = null;
        start = null;
        firedThrough = 0;
        pausedElapsed = null;
      },
      get running() { return frame !== null; },
      get clipId() { return clipId; }
    };
  }

  function readClipMap(element) {
    try {
      var map = JSON.parse(element.dataset.animatorClips || '{}');
      return map && typeof map === 'object' ? map : {};
    } catch (e) {
      return {};
    }
  }

  /** A clip key is a clip name first, else a clip ID; no key means the default clip. */
  function resolveClip(element, clipKey) {
    if (clipKey === undefined || clipKey === null || clipKey === '') return element.dataset.animatorDefaultClip || null;
    var map = readClipMap(element);
    if (Object.prototype.hasOwnProperty.call(map, clipKey)) return map[clipKey];
    return String(clipKey);
  }

  function installControls(element, baseClass, clock) {
    var playingPrefix = baseClass + '--playing-';
    var timer = createMarkerTimer(element, clock);
    var current = null;

    function clearPlaying() {
      var remove = [];
      for (var i = 0; i < element.classList.length; i++) {
        if (element.classList[i].indexOf(playingPrefix) === 0) remove.push(element.classList[i]);
      }
      for (var j = 0; j < remove.length; j++) element.classList.remove(remove[j]);
    }

    element.play = function (clipKey) {
      var id = resolveClip(element, clipKey);
      if (!id) return;
      clearPlaying();
      timer.reset();
      element.classList.add(playingPrefix + id);
      current = id;
      timer.start(id);
    };
    element.pause = function () {
      element.style.setProperty(PLAY_STATE, 'paused');
      timer.pause();
    };
    element.resume = function () {
      element.style.removeProperty(PLAY_STATE);
      if (current !== null) timer.resume();
    };
    element.stop = function () {
      clearPlaying();
      element.style.removeProperty(PLAY_STATE);
      timer.reset();
      current = null;
    };
    element.restart = function (clipKey) {
      var id = clipKey === undefined || clipKey === null || clipKey === '' ? current : resolveClip(element, clipKey);
      if (!id) return;
      clearPlaying();
      element.style.removeProperty(PLAY_STATE);
      void element.offsetWidth; // a style recalculation, so that re-adding the class restarts the animations
      element.classList.add(playingPrefix + id);
      current = id;
      timer.start(id);
    };
    element.__zvanimTimer = timer;
    return element;
  }

  global.ZvAnimator = {
    installControls: installControls,
    createMarkerTimer: createMarkerTimer,
    markerRanges: markerRanges,
    resolveClip: resolveClip
  };
})(typeof window !== 'undefined' ? window : globalThis);
