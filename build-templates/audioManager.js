/*
 * AudioManager: all sound of a game on one audio graph.
 *
 *   music ─┐
 *   sfx ───┼─> master ─> output
 *   ambient┤
 *   voice ─┘
 *
 * Music and ambient loops are streamed through media elements, each with its own track gain so that
 * an old track can fade out while its successor fades in. Effects and voice lines are decoded once
 * and played from the cached buffer.
 */
var AudioManager = (function () {
  'use strict';

  var SETTINGS_KEY = 'audioSettings';
  var BUS_NAMES = ['master', 'music', 'sfx', 'ambient', 'voice'];

  function say(level, args) {
    var fn = level === 'log' ? (typeof log === 'function' ? log : null)
      : level === 'warn' ? (typeof logWarning === 'function' ? logWarning : null)
      : (typeof logError === 'function' ? logError : null);
    try {
      if (fn) fn.apply(null, args);
      else if (typeof console !== 'undefined') console[level === 'log' ? 'log' : level].apply(console, args);
    } catch (e) {
      /* logging must never break playback */
    }
  }
  function info() { say('log', Array.prototype.slice.call(arguments)); }
  function warn() { say('warn', Array.prototype.slice.call(arguments)); }
  function error() { say('error', Array.prototype.slice.call(arguments)); }

  function createContext() {
    var Ctor = typeof AudioContext !== 'undefined' ? AudioContext
      : typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null;
    if (!Ctor) return null;
    try {
      return new Ctor();
    } catch (e) {
      error('AudioManager: no audio context:', e);
      return null;
    }
  }

  var ctx = createContext();
  var buses = {};
  // The volumes as they were set: gain values read back as 32-bit floats (0.3 reads 0.30000001).
  var volumes = { master: 1, music: 1, sfx: 1, ambient: 1, voice: 1 };
  if (ctx) {
    buses.master = ctx.createGain();
    buses.master.gain.value = 1;
    buses.master.connect(ctx.destination);
    ['music', 'sfx', 'ambient', 'voice'].forEach(function (name) {
      buses[name] = ctx.createGain();
      buses[name].gain.value = 1;
      buses[name].connect(buses.master);
    });
  }

  var buffers = {};
  var decoding = {};
  var currentMusic = null;
  var currentAmbient = null;
  var listeners = {};

  // ---------------------------------------------------------------------------------------------
  // Events

  function Register(eventName, handler) {
    (listeners[eventName] || (listeners[eventName] = [])).push(handler);
  }

  function Unregister(eventName, handler) {
    var list = listeners[eventName];
    if (!list) return;
    for (var k = list.length - 1; k >= 0; k--) if (list[k] === handler) list.splice(k, 1);
  }

  async function dispatch(eventName, data) {
    var list = listeners[eventName];
    if (!list || !list.length) return;
    var snapshot = list.slice();
    var record = {};
    for (var k = 0; k < snapshot.length; k++) {
      var handler = snapshot[k];
      if (typeof handler !== 'function') {
        warn('Doravizo: null handler for', eventName);
        continue;
      }
      try {
        await handler(data, record);
      } catch (e) {
        error('AudioManager: handler for "' + eventName + '" failed:', e);
      }
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Helpers

  function lookup(name) {
    if (typeof Assets === 'undefined' || !Assets || typeof Assets.Get !== 'function') return null;
    return Assets.Get(name, 'audio') || null;
  }

  // A fade length in seconds; anything that is not a finite, non-negative number means the default.
  function fadeSeconds(value) {
    if (value === undefined || value === null || value === '') return 1;
    var n = Number(value);
    return isFinite(n) && n >= 0 ? n : 1;
  }

  function fadeTo(param, target, seconds) {
    var now = ctx.currentTime;
    param.cancelScheduledValues(now);
    param.setValueAtTime(param.value, now);
    param.linearRampToValueAtTime(target, now + seconds);
  }

  function makeTrack(entry, key, bus) {
    var el = new Audio();
    el.crossOrigin = 'anonymous';
    el.loop = true;
    el.src = entry.path;
    var source = ctx.createMediaElementSource(el);
    var gain = ctx.createGain();
    gain.gain.value = 0;
    source.connect(gain);
    gain.connect(bus);
    return { el: el, source: source, gain: gain, key: key, released: false };
  }

  // Each fade-out cleans up the track it was given, never whatever is current when its timer fires.
  function fadeOutAndRelease(track, seconds) {
    fadeTo(track.gain.gain, 0, seconds);
    setTimeout(function () {
      track.released = true;
      try {
        track.el.pause();
        track.el.removeAttribute('src');
        track.el.load();
      } catch (e) {
        /* an element that cannot be reset is dropped all the same */
      }
      try {
        track.source.disconnect();
        track.gain.disconnect();
      } catch (e) {
        /* already disconnected */
      }
    }, seconds * 1000);
  }

  function startPlayback(el, onFailure) {
    try {
      var p = el.play();
      if (p && typeof p.then === 'function') p.then(null, onFailure);
    } catch (e) {
      onFailure(e);
    }
  }

  function decode(data) {
    return new Promise(function (resolve, reject) {
      var p = ctx.decodeAudioData(data, resolve, reject);
      if (p && typeof p.then === 'function') p.then(resolve, reject);
    });
  }

  function loadBuffer(name) {
    if (buffers[name]) return Promise.resolve(buffers[name]);
    if (decoding[name]) return decoding[name];
    var entry = lookup(name);
    if (!entry) return Promise.resolve(null);
    var url = entry.path;
    var job = Promise.resolve()
      .then(function () {
        return fetch(url);
      })
      .then(
        function (response) {
          if (!response.ok) throw new Error('Failed to load audio: ' + url);
          return response.arrayBuffer();
        },
        function () {
          throw new Error('Failed to load audio: ' + url);
        },
      )
      .then(decode)
      .then(function (buffer) {
        if (decoding[name] === job) {
          buffers[name] = buffer;
          delete decoding[name];
        }
        return buffer;
      })
      .catch(function (e) {
        if (decoding[name] === job) delete decoding[name];
        throw e;
      });
    decoding[name] = job;
    return job;
  }

  function playOneShot(name, bus) {
    if (!ctx) return Promise.resolve();
    return loadBuffer(name).then(function (buffer) {
      if (!buffer) return;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(bus);
      source.start(0);
      dispatch('SFXPlayed', name);
    });
  }

  // ---------------------------------------------------------------------------------------------
  // Playback

  function PlaySFX(name) {
    info('Play SFX:', name);
    return playOneShot(name, buses.sfx);
  }

  function PlayVoice(name) {
    info('Play voice:', name);
    return playOneShot(name, buses.voice);
  }

  function PlayMusic(name, fade) {
    info('Play music:', name);
    if (currentMusic && currentMusic.key === name) return;
    var entry = lookup(name);
    if (!entry) {
      warn('Music "' + name + '" not found');
      return;
    }
    if (!ctx) return;
    var seconds = fadeSeconds(fade);
    var track = makeTrack(entry, name, buses.music);
    Promise.resolve(ctx.resume()).then(function () {
      // A track replaced before the context was allowed to run never starts.
      if (track.released) return;
      track.gain.gain.setValueAtTime(0, ctx.currentTime);
      startPlayback(track.el, function (e) {
        error('Audio Playback Error:', e);
      });
      fadeTo(track.gain.gain, 1, seconds);
    }, function (e) {
      error('Audio Playback Error:', e);
    });
    if (currentMusic) fadeOutAndRelease(currentMusic, seconds);
    currentMusic = track;
    dispatch('MusicChanged', entry);
  }

  function StopMusic(fade) {
    info('Stop music');
    if (!currentMusic) return;
    var track = currentMusic;
    currentMusic = null;
    fadeOutAndRelease(track, fadeSeconds(fade));
    dispatch('MusicStopped', []);
  }

  function PlayAmbient(name, fade) {
    info('Play ambient:', name);
    if (currentAmbient && currentAmbient.key === name) return;
    var entry = lookup(name);
    if (!entry) {
      warn('Ambient "' + name + '" not found');
      return;
    }
    if (!ctx) return;
    var seconds = fadeSeconds(fade);
    var track = makeTrack(entry, name, buses.ambient);
    startPlayback(track.el, function () {});
    if (currentAmbient) fadeOutAndRelease(currentAmbient, seconds);
    fadeTo(track.gain.gain, 1, seconds);
    currentAmbient = track;
    dispatch('AmbientChanged', entry);
  }

  function StopAmbient(fade) {
    info('Stop ambient');
    if (!currentAmbient) return;
    var track = currentAmbient;
    currentAmbient = null;
    fadeOutAndRelease(track, fadeSeconds(fade));
    dispatch('AmbientStopped', []);
  }

  // ---------------------------------------------------------------------------------------------
  // Volumes

  function setVolume(bus, value) {
    var n = Number(value);
    if (isNaN(n)) return; // a gain cannot hold NaN; the volume stays as it was
    n = Math.min(1, Math.max(0, n));
    volumes[bus] = n;
    if (buses[bus]) buses[bus].gain.value = n;
  }

  function ApplySettings(settings) {
    if (!settings || typeof settings !== 'object') return;
    BUS_NAMES.forEach(function (bus) {
      if (settings[bus] !== undefined && settings[bus] !== null) setVolume(bus, settings[bus]);
    });
  }

  function LoadSettings() {
    var raw;
    try {
      raw = localStorage.getItem(SETTINGS_KEY);
    } catch (e) {
      return;
    }
    if (raw === null || raw === undefined) {
      BUS_NAMES.forEach(function (bus) {
        setVolume(bus, 1);
      });
      return;
    }
    var settings;
    try {
      settings = JSON.parse(raw);
    } catch (e) {
      return;
    }
    ApplySettings(settings);
  }

  function SaveSettings() {
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify({
        master: volumes.master,
        music: volumes.music,
        sfx: volumes.sfx,
        ambient: volumes.ambient,
        voice: volumes.voice,
      }));
      return true;
    } catch (e) {
      error('AudioManager: audio settings could not be saved:', e);
      return false;
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Registration

  function Unload(name) {
    delete buffers[name];
    delete decoding[name];
  }

  function RegisterAudio(name, url, type, options) {
    var kind = type || 'sfx';
    if (typeof Assets !== 'undefined' && Assets && typeof Assets.Register === 'function') {
      Assets.Register(name, 'audio', { path: url, type: kind, kind: 'audio', key: name, name: name });
    }
    // A registration replaces what the name meant before, including a sound already decoded for it.
    Unload(name);
    if (options && options.preload && kind !== 'music' && kind !== 'ambient' && ctx) {
      loadBuffer(name).catch(function (e) {
        error('AudioManager: preloading "' + name + '" failed:', e);
      });
    }
  }

  return {
    ctx: ctx,
    PlayMusic: PlayMusic,
    StopMusic: StopMusic,
    PlayAmbient: PlayAmbient,
    StopAmbient: StopAmbient,
    PlaySFX: PlaySFX,
    PlayVoice: PlayVoice,
    SetMasterVolume: function (v) { setVolume('master', v); },
    SetMusicVolume: function (v) { setVolume('music', v); },
    SetSfxVolume: function (v) { setVolume('sfx', v); },
    SetAmbientVolume: function (v) { setVolume('ambient', v); },
    SetVoiceVolume: function (v) { setVolume('voice', v); },
    GetMasterVolume: function () { return volumes.master; },
    GetMusicVolume: function () { return volumes.music; },
    GetSfxVolume: function () { return volumes.sfx; },
    GetAmbientVolume: function () { return volumes.ambient; },
    GetVoiceVolume: function () { return volumes.voice; },
    ApplySettings: ApplySettings,
    LoadSettings: LoadSettings,
    SaveSettings: SaveSettings,
    RegisterAudio: RegisterAudio,
    RegisterMusic: function (name, url) { RegisterAudio(name, url, 'music'); },
    RegisterAmbient: function (name, url) { RegisterAudio(name, url, 'ambient'); },
    RegisterVoice: function (name, url) { RegisterAudio(name, url, 'voice'); },
    RegisterSFX: function (name, url) { RegisterAudio(name, url, 'sfx'); },
    Unload: Unload,
    Register: Register,
    Unregister: Unregister,
  };
})();
