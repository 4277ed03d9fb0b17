// Page side of the editor benchmarks: frame times from requestAnimationFrame, and how long an input
// event waits until the frame after it has been painted (the event's own time stamp, taken when the
// browser received it, to the first task after that frame).
window.benchFrames = (function () {
  var frames = null;
  var delays = null;
  function loop(t) {
    if (!frames) return;
    frames.push(t);
    requestAnimationFrame(loop);
  }
  function onInput(e) {
    if (!delays) return;
    var stamp = e.timeStamp;
    requestAnimationFrame(function () {
      setTimeout(function () {
        if (delays) delays.push(performance.now() - stamp);
      }, 0);
    });
  }
  ['wheel', 'keydown', 'pointermove'].forEach(function (type) {
    window.addEventListener(type, onInput, { capture: true, passive: true });
  });
  function sorted(list) {
    return list.slice().sort(function (a, b) { return a - b; });
  }
  function pick(list, q) {
    if (!list.length) return 0;
    return list[Math.min(list.length - 1, Math.floor(q * list.length))];
  }
  return {
    start: function () {
      frames = [];
      delays = [];
      requestAnimationFrame(loop);
    },
    stop: function () {
      var f = frames || [];
      var d = sorted(delays || []);
      frames = null;
      delays = null;
      var gaps = [];
      for (var k = 1; k < f.length; k++) gaps.push(f[k] - f[k - 1]);
      var g = sorted(gaps);
      var span = f.length > 1 ? f[f.length - 1] - f[0] : 0;
      return {
        fps: span ? ((f.length - 1) * 1000) / span : 0,
        frameMedian: pick(g, 0.5),
        frameMax: g.length ? g[g.length - 1] : 0,
        inputs: d.length,
        inputMedian: pick(d, 0.5),
        inputP95: pick(d, 0.95),
        inputMax: d.length ? d[d.length - 1] : 0,
      };
    },
    /** Resolves once `selector` is in the page and a frame with it has been painted. */
    painted: function (selector) {
      return new Promise(function (resolve) {
        (function check() {
          if (document.querySelector(selector)) requestAnimationFrame(function () { setTimeout(resolve, 0); });
          else requestAnimationFrame(check);
        })();
      });
    },
  };
})();
