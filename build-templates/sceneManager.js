// Scene registry, lazy loading, fades between full-screen scenes, the start sequence and attached
// scenes.

var SceneManager = (function () {
  var hasOwn = Object.prototype.hasOwnProperty;
  var splashQueue = (@@SPLASH_SCENES_STACK@@ || []).slice();
  var firstScene = @@FIRST_SCENE@@;
  var autoAdvance = @@SPLASH_AUTO_ADVANCE@@ || {};

  var registry = new Map(); // scene name -> scene object
  var loads = new Map(); // scene name -> in-flight load promise
  var attached = new Map(); // scene name -> {target, element, scene, mounting}
  var attachTickets = new Map(); // scene name -> number of the latest attach or detach
  var attachQueue = new Map(); // scene name -> promise of the last mount or unmount of that name

  // The full-screen scene that is actually in the document, whatever the "scene" variable says
  // (a loaded save changes the variable before the switch that replaces this scene).
  var mounted = null; // {name, scene, element}
  var mounting = null; // promise of the mount in progress, if any
  var switchTicket = 0;
  var autoAdvanceTimer = null;

  function container() {
    return document.getElementById("scene-container");
  }

  function sceneUrl(name) {
    return "assets/scenes/" + encodeURIComponent(name) + ".js";
  }

  // ---- fade overlay -------------------------------------------------------------------------

  var overlayRun = 0;

  function overlayElement() {
    return document.getElementById("fade-overlay");
  }

  function overlayOpacity(el) {
    var v = parseFloat(el.style.opacity);
    return isNaN(v) ? 0 : v;
  }

  // Animates the overlay to `to`; a later animation takes over (this one then settles with false).
  function animateOverlay(to, seconds) {
    var run = ++overlayRun;
    var el = overlayElement();
    if (!el) return Promise.resolve(true);
    var from = overlayOpacity(el);
    var total = seconds * 1000 * Math.abs(to - from);
    return new Promise(function (resolve) {
      if (total <= 0) {
        el.style.opacity = String(to);
        resolve(true);
        return;
      }
      var startedAt = null;
      function frame(ts) {
        if (run !== overlayRun) {
          resolve(false);
          return;
        }
        if (startedAt === null) startedAt = ts;
        var t = Math.min((ts - startedAt) / total, 1);
        el.style.opacity = String(from + (to - from) * t);
        if (t >= 1) resolve(true);
        else requestAnimationFrame(frame);
      }
      requestAnimationFrame(frame);
    });
  }

  // A switch without a fade normally leaves the overlay alone; if an interrupted switch left it
  // dark or animating, clear it so the new scene is not hidden behind it.
  function clearOverlayIfLeftOver() {
    var el = overlayElement();
    if (!el) return;
    if (overlayOpacity(el) === 0 && !el.classList.contains("visible")) return;
    overlayRun++;
    el.style.opacity = "0";
    el.classList.remove("visible");
  }

  function positiveSeconds(v, fallback) {
    if (v === undefined) return fallback;
    var n = Number(v);
    return n > 0 ? n : 0;
  }

  // ---- loading ------------------------------------------------------------------------------

  function loadScene(name) {
    name = String(name);
    if (registry.has(name)) return Promise.resolve();
    if (loads.has(name)) return loads.get(name);
    var src = sceneUrl(name);
    var p = new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.src = src;
      script.onload = function () {
        if (registry.has(name)) resolve();
        else reject(new Error('Scene script loaded but "' + name + '" was not registered: ' + src));
      };
      script.onerror = function () {
        if (script.parentNode) script.parentNode.removeChild(script);
        reject(new Error("Failed to load scene script: " + src));
      };
      document.head.appendChild(script);
    });
    loads.set(name, p);
    p.then(
      function () {
        if (loads.get(name) === p) loads.delete(name);
      },
      function () {
        if (loads.get(name) === p) loads.delete(name);
      }
    );
    return p;
  }

  // Module scripts (particles, 3D, Spine) run before DOMContentLoaded; compiled scenes that use
  // them must not mount earlier.
  function documentParsed() {
    if (document.readyState !== "loading") return Promise.resolve();
    return new Promise(function (resolve) {
      document.addEventListener("DOMContentLoaded", resolve, { once: true });
    });
  }

  // ---- unmounting ---------------------------------------------------------------------------

  function sceneTree(scene) {
    var seen = [];
    (function walk(s) {
      if (!s || typeof s !== "object" || seen.indexOf(s) !== -1) return;
      seen.push(s);
      var subs = Array.isArray(s.attachedScenes) ? s.attachedScenes : [];
      for (var i = 0; i < subs.length; i++) walk(subs[i]);
    })(scene);
    return seen;
  }

  function once(fn) {
    var done = false;
    return function () {
      if (done) return undefined;
      done = true;
      return fn.apply(this, arguments);
    };
  }

  // Makes each hook callable once for the length of one teardown, then puts the originals back.
  function guardHooks(scenes, names) {
    var restore = [];
    scenes.forEach(function (s) {
      names.forEach(function (n) {
        var fn = s[n];
        if (typeof fn !== "function") return;
        var own = hasOwn.call(s, n);
        s[n] = once(fn);
        restore.push(function () {
          if (own) s[n] = fn;
          else delete s[n];
        });
      });
    });
    return function () {
      restore.forEach(function (r) {
        r();
      });
    };
  }

  function safely(what, fn) {
    try {
      fn();
    } catch (e) {
      logError(what, e);
    }
  }

  // Particle engines, 3D and Spine players live on the elements they draw into; each may be
  // reached several times in one teardown, so each is released once.
  function guardHandles(root) {
    if (!root || !root.querySelectorAll) return [];
    var all = [root].concat(Array.prototype.slice.call(root.querySelectorAll("*")));
    var handles = [];
    all.forEach(function (el) {
      if (el._particleEngine && typeof el._particleEngine.stop === "function") {
        el._particleEngine.stop = once(el._particleEngine.stop);
        handles.push(function () {
          el._particleEngine.stop();
        });
      }
      if (el._zv3dPlayer && typeof el._zv3dPlayer.dispose === "function") {
        el._zv3dPlayer.dispose = once(el._zv3dPlayer.dispose);
        handles.push(function () {
          el._zv3dPlayer.dispose();
        });
      }
      if (el._spinePlayerPromise && typeof el._spinePlayerPromise.then === "function") {
        el._spinePlayerPromise = el._spinePlayerPromise.then(function (player) {
          if (player && typeof player.dispose === "function") player.dispose = once(player.dispose);
          return player;
        });
        handles.push(function () {
          el._spinePlayerPromise.then(
            function (player) {
              if (player && typeof player.dispose === "function") player.dispose();
            },
            function () {}
          );
        });
      }
      if (el.__zvMarkerTimer) {
        handles.push(function () {
          el.__zvMarkerTimer.halt();
        });
      }
    });
    return handles;
  }

  // Unmounts a scene and everything its mount started, its sub-scenes at every depth included:
  // each exit hook runs once and every particle, 3D and Spine handle is released, so that
  // repeated visits leave nothing running.
  function unmountScene(scene, element) {
    var tree = sceneTree(scene);
    var handles = guardHandles(element || scene.root);
    var restore = guardHooks(tree, ["onExit", "onUnmounted"]);
    try {
      if (typeof scene.onUnmounted === "function") {
        safely("Scene unmount failed:", function () {
          scene.onUnmounted();
        });
      }
      // A compiled scene calls only the exit hooks of its own sub-scenes; their own unmount
      // (and that of scenes nested deeper) releases what they started.
      tree.slice(1).forEach(function (sub) {
        if (typeof sub.onUnmounted === "function") {
          safely("Sub-scene unmount failed:", function () {
            sub.onUnmounted();
          });
        }
      });
      handles.forEach(function (release) {
        safely("Releasing a scene resource failed:", release);
      });
    } finally {
      restore();
    }
    if (element && element.parentNode) element.parentNode.removeChild(element);
  }

  // ---- full-screen scenes -------------------------------------------------------------------

  function cancelAutoAdvance() {
    if (autoAdvanceTimer !== null) clearTimeout(autoAdvanceTimer);
    autoAdvanceTimer = null;
  }

  function showMissing(box, name) {
    var p = document.createElement("p");
    p.textContent = "Scene missing " + name;
    box.appendChild(p);
  }

  function removeMissingNotices(box) {
    Array.prototype.slice.call(box.children).forEach(function (child) {
      if (child.tagName === "P" && /^Scene missing /.test(child.textContent)) box.removeChild(child);
    });
  }

  async function switchScene(name, fadeDuration, fadeHold, addToAutoSave) {
    name = String(name);
    var fade = positiveSeconds(fadeDuration, 1);
    var hold = fade > 0 ? positiveSeconds(fadeHold, 1) : 0;
    if (addToAutoSave === undefined) addToAutoSave = true;
    var ticket = ++switchTicket;

    cancelAutoAdvance();
    var loading = loadScene(name).then(
      function () {
        return null;
      },
      function (err) {
        return err;
      }
    );

    if (fade > 0) {
      var overlay = overlayElement();
      if (overlay) overlay.classList.add("visible");
      await animateOverlay(1, fade);
      if (hold > 0) {
        await new Promise(function (resolve) {
          setTimeout(resolve, hold * 1000);
        });
      }
    } else {
      clearOverlayIfLeftOver();
    }
    // A later switch started meanwhile: it carries on from here.
    if (ticket !== switchTicket) return;

    // A scene still mounting finishes first, so that it is unmounted whole.
    while (mounting) {
      try {
        await mounting;
      } catch (e) {
        // reported by the switch that mounted it
      }
      if (ticket !== switchTicket) return;
    }

    if (mounted) {
      var leaving = mounted;
      mounted = null;
      unmountScene(leaving.scene, leaving.element);
    }

    Store.Set("scene", name);
    if (addToAutoSave && typeof SaveManager !== "undefined") SaveManager.SaveAutoSave();

    if (fade > 0) {
      animateOverlay(0, fade).then(function (finished) {
        var el = overlayElement();
        if (finished && el) el.classList.remove("visible");
      });
    }

    var box = container();
    if (!box) return;
    removeMissingNotices(box);

    var failure = await loading;
    if (ticket !== switchTicket) return;
    var scene = registry.get(name);
    if (failure || !scene) {
      console.error(failure || new Error('Scene "' + name + '" is not registered'));
      showMissing(box, name);
      return;
    }

    await documentParsed();
    if (ticket !== switchTicket) return;

    var element = typeof scene.render === "function" ? scene.render() : null;
    if (element) box.appendChild(element);
    mounted = { name: name, scene: scene, element: element };
    var mount = (async function () {
      if (typeof scene.onMounted === "function") await scene.onMounted(element);
      if (typeof scene.startAttachedScenes === "function") scene.startAttachedScenes();
    })();
    mounting = mount;
    try {
      await mount;
    } finally {
      if (mounting === mount) mounting = null;
    }

    if (ticket !== switchTicket) return;
    if (hasOwn.call(autoAdvance, name)) {
      var seconds = Number(autoAdvance[name]);
      if (seconds) {
        autoAdvanceTimer = setTimeout(function () {
          autoAdvanceTimer = null;
          SceneManager.ShowNextStartScene();
        }, seconds * 1000);
      }
    }
  }

  // ---- attached scenes ----------------------------------------------------------------------

  function resolveTarget(target) {
    if (typeof target === "string") {
      var found = document.querySelector(target);
      if (!found) throw new Error('AttachScene: no element matches selector "' + target + '"');
      return found;
    }
    if (target && target.nodeType === 1) return target;
    throw new Error("AttachScene: no element matches selector \"" + target + "\"");
  }

  function nextAttachTicket(name) {
    var t = (attachTickets.get(name) || 0) + 1;
    attachTickets.set(name, t);
    return t;
  }

  function queueAfter(name, work) {
    var previous = attachQueue.get(name) || Promise.resolve();
    var next = previous.then(work, work);
    var settled = next.then(
      function () {},
      function () {}
    );
    attachQueue.set(name, settled);
    return next;
  }

  function detachScene(name) {
    name = String(name);
    nextAttachTicket(name); // an attach of this name still loading gives up
    var record = attached.get(name);
    if (!record) return;
    attached.delete(name);
    // Unmounting waits for a mount in progress, and later mounts of the name wait for the unmount.
    queueAfter(name, function () {
      unmountScene(record.scene, record.element);
    });
  }

  async function attachScene(name, target) {
    name = String(name);
    var element = resolveTarget(target);
    detachScene(name);
    var ticket = nextAttachTicket(name);
    return queueAfter(name, async function () {
      if (ticket !== attachTickets.get(name)) return;
      await loadScene(name).catch(function () {});
      if (ticket !== attachTickets.get(name)) return;
      var scene = registry.get(name);
      if (!scene) throw new Error('AttachScene: scene "' + name + '" failed to register after load');
      var root = typeof scene.render === "function" ? scene.render() : null;
      var record = { target: element, element: root, scene: scene };
      attached.set(name, record);
      if (!root) return;
      element.appendChild(root);
      if (typeof scene.onMounted === "function") await scene.onMounted(root);
      if (typeof scene.startAttachedScenes === "function") scene.startAttachedScenes();
    });
  }

  return {
    Register: function (name, scene) {
      name = String(name);
      registry.set(name, scene);
      log("Scene registered:", name);
    },
    LoadScene: loadScene,
    SwitchScene: switchScene,
    GetScene: function (name) {
      return registry.get(String(name));
    },
    GetCurrentScene: function () {
      return Store.GetState().scene;
    },
    ShowNextStartScene: function () {
      if (splashQueue.length === 0) {
        if (typeof SaveManager !== "undefined") SaveManager.ClearAutoSave();
        return SceneManager.SwitchScene(firstScene, 1, 1);
      }
      return SceneManager.SwitchScene(splashQueue.shift(), 1, 1);
    },
    AttachScene: attachScene,
    DetachScene: detachScene,
  };
})();
