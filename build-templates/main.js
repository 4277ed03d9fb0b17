// Boot script: the last classic script of the page.

function delay(ms) {
  return new Promise(function (resolve) {
    setTimeout(resolve, ms);
  });
}

function invoke(fn, ms) {
  return setTimeout(fn, ms || 0);
}

function nextFrame(fn) {
  return requestAnimationFrame(fn);
}

var appVersion = "@@APP_VERSION@@";
var zarvokVersion = "@@ZARVOK_VERSION@@" || "unknown";

// Fits the fixed-size stage into the window, keeping its aspect ratio and centring it; it may
// scale up as well as down.
var resizeGame = (function () {
  var stageWidth = Number("@@DISPLAY_WIDTH@@") || 1024;
  var stageHeight = Number("@@DISPLAY_HEIGHT@@") || 768;
  return function resizeGame() {
    var stage = document.getElementById("game");
    if (!stage) return;
    var winW = window.innerWidth;
    var winH = window.innerHeight;
    var scale = Math.min(winW / stageWidth, winH / stageHeight);
    stage.style.transformOrigin = "top left";
    stage.style.transform = "scale(" + scale + ")";
    stage.style.left = (winW - stageWidth * scale) / 2 + "px";
    stage.style.top = (winH - stageHeight * scale) / 2 + "px";
  };
})();

window.addEventListener("resize", resizeGame);
window.addEventListener("load", resizeGame);
resizeGame();

@@SCENE_REGISTRY@@

(function bootAudio() {
  if (typeof AudioManager === "undefined") return;
  AudioManager.LoadSettings();
  document.addEventListener(
    "pointerdown",
    function () {
      var ctx = AudioManager.ctx;
      if (ctx && ctx.state === "suspended") ctx.resume();
    },
    { once: true }
  );
  document.addEventListener("visibilitychange", function () {
    var ctx = AudioManager.ctx;
    if (!ctx) return;
    if (document.hidden) {
      if (ctx.state === "running") ctx.suspend();
    } else if (ctx.state === "suspended") {
      ctx.resume();
    }
  });
})();

SceneManager.ShowNextStartScene();
