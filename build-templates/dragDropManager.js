// Dragging image nodes with the pointer onto container nodes that act as drop zones. Compiled
// scenes register both; a drop on an accepting zone calls the zone's handler.

var DragDropManager = (function () {
  var HOVER_CLASS = "zv-dragdrop-hover";
  var zones = new WeakMap(); // zone element → { acceptGroups, onDrop, highlightOnHover }
  var draggables = new WeakMap(); // element → drag state

  // A visible default for the hover highlight; its zero specificity lets any style the author
  // gives the zone win.
  (function addHoverStyle() {
    if (!document.head) return;
    var style = document.createElement("style");
    style.textContent =
      ":where(." + HOVER_CLASS + ") { outline: 3px dashed rgba(255, 255, 255, 0.85); outline-offset: -3px; }";
    document.head.appendChild(style);
  })();

  function acceptList(value) {
    var pieces = Array.isArray(value) ? value : value === undefined || value === null ? [] : String(value).split(",");
    var groups = [];
    for (var i = 0; i < pieces.length; i++) {
      var g = String(pieces[i]).trim();
      if (g) groups.push(g);
    }
    return groups;
  }

  // An empty accept list takes every group, the empty one included; otherwise the group must be
  // listed exactly.
  function accepts(zone, group) {
    return zone.acceptGroups.length === 0 || zone.acceptGroups.indexOf(group) !== -1;
  }

  function nearestZone(el) {
    for (var n = el; n; n = n.parentElement) {
      if (n.dataset && n.dataset.dropzone === "true" && zones.has(n)) return n;
    }
    return null;
  }

  // The dragged element sits on top of everything under the pointer, so the lookup starts from the
  // topmost element that is neither it nor inside it; a zone that contains the dragged element is
  // still found by walking up.
  function zoneAt(x, y, dragged) {
    var stack;
    if (typeof document.elementsFromPoint === "function") stack = document.elementsFromPoint(x, y);
    else stack = [document.elementFromPoint(x, y)];
    for (var i = 0; stack && i < stack.length; i++) {
      var el = stack[i];
      if (!el || el === dragged || dragged.contains(el)) continue;
      return nearestZone(el);
    }
    return null;
  }

  function setHover(zoneEl, on) {
    if (!zoneEl) return;
    if (!on) {
      zoneEl.classList.remove(HOVER_CLASS);
      return;
    }
    var zone = zones.get(zoneEl);
    if (zone && zone.highlightOnHover) zoneEl.classList.add(HOVER_CLASS);
  }

  // The offsets that `left` and `top` set: for an absolutely placed element its layout offset in
  // its offset parent (less its margins, which those offsets include); for an element placed by
  // its parent's layout, its present shift from that place, so it does not jump by its flow offset.
  function startOffsets(el) {
    var cs = getComputedStyle(el);
    if (cs.position === "absolute" || cs.position === "fixed") {
      return {
        left: el.offsetLeft - (parseFloat(cs.marginLeft) || 0),
        top: el.offsetTop - (parseFloat(cs.marginTop) || 0),
      };
    }
    if (cs.position === "static") el.style.position = "relative";
    return { left: parseFloat(cs.left) || 0, top: parseFloat(cs.top) || 0 };
  }

  // The stage is shown scaled (see resizeGame); pointer distances are divided by the parent's
  // rendered-to-layout ratio so the element stays under the pointer.
  function axisScale(rendered, layout) {
    var s = rendered / layout;
    return s > 0 && isFinite(s) ? s : 1;
  }

  function makeDraggable(el, state) {
    el.draggable = false;
    el.style.touchAction = "none";
    el.addEventListener("dragstart", function (e) {
      e.preventDefault();
    });

    el.addEventListener("pointerdown", function (e) {
      if (state.dragging || e.button !== 0) return;
      var start = startOffsets(el);
      state.dragging = true;
      state.pointerId = e.pointerId;
      state.startLeft = start.left;
      state.startTop = start.top;
      state.startX = e.clientX;
      state.startY = e.clientY;
      state.activeZone = null;
      state.prevZIndex = el.style.zIndex;
      try {
        el.setPointerCapture(e.pointerId);
      } catch (err) {
        // an unknown or already released pointer: the drag still works while the pointer stays over the element
      }
      el.style.zIndex = "9999";
      e.preventDefault();
    });

    el.addEventListener("pointermove", function (e) {
      if (!state.dragging || e.pointerId !== state.pointerId) return;
      var parent = el.offsetParent;
      if (parent) {
        var rect = parent.getBoundingClientRect();
        var sx = axisScale(rect.width, parent.offsetWidth);
        var sy = axisScale(rect.height, parent.offsetHeight);
        el.style.left = state.startLeft + (e.clientX - state.startX) / sx + "px";
        el.style.top = state.startTop + (e.clientY - state.startY) / sy + "px";
      }
      var zoneEl = zoneAt(e.clientX, e.clientY, el);
      var active = zoneEl && accepts(zones.get(zoneEl), state.group) ? zoneEl : null;
      if (active !== state.activeZone) {
        setHover(state.activeZone, false);
        setHover(active, true);
        state.activeZone = active;
      }
    });

    function finish(dropped) {
      state.dragging = false;
      try {
        if (el.hasPointerCapture && el.hasPointerCapture(state.pointerId)) el.releasePointerCapture(state.pointerId);
      } catch (err) {
        // capture already gone
      }
      el.style.zIndex = state.prevZIndex;
      var zoneEl = state.activeZone;
      state.activeZone = null;
      setHover(zoneEl, false);
      if (dropped && zoneEl) {
        var zone = zones.get(zoneEl);
        if (zone && typeof zone.onDrop === "function") zone.onDrop({ dragGroup: state.group, el: el, zoneEl: zoneEl });
        return;
      }
      if (state.returnOnInvalidDrop) {
        el.style.left = state.startLeft + "px";
        el.style.top = state.startTop + "px";
      }
    }

    el.addEventListener("pointerup", function (e) {
      if (state.dragging && e.pointerId === state.pointerId) finish(true);
    });
    // A cancelled gesture (or a capture taken away) drops nothing.
    el.addEventListener("pointercancel", function (e) {
      if (state.dragging && e.pointerId === state.pointerId) finish(false);
    });
    el.addEventListener("lostpointercapture", function (e) {
      if (state.dragging && e.pointerId === state.pointerId) finish(false);
    });
  }

  return {
    registerDropZone: function (element, options) {
      if (!element) return;
      var o = options || {};
      element.dataset.dropzone = "true";
      zones.set(element, {
        acceptGroups: acceptList(o.acceptGroups),
        onDrop: typeof o.onDrop === "function" ? o.onDrop : null,
        highlightOnHover: o.highlightOnHover !== false,
      });
    },

    // Registering an element again changes its options; its listeners are installed once.
    registerDraggable: function (element, options) {
      if (!element) return;
      var o = options || {};
      var state = draggables.get(element);
      if (!state) {
        state = { dragging: false, pointerId: null, activeZone: null, prevZIndex: "" };
        draggables.set(element, state);
        makeDraggable(element, state);
      }
      state.group = o.dragGroup === undefined || o.dragGroup === null ? "" : String(o.dragGroup);
      state.returnOnInvalidDrop = o.dragReturnOnInvalidDrop !== false;
    },
  };
})();
