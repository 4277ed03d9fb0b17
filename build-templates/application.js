// Commands on the program around the game: quit, restart, fullscreen, opening web addresses. The
// same folder runs in a browser tab or in the desktop player shell, which injects `zarvokHost`.

var Application = (function () {
  // Only ordinary web and mail addresses leave the game; anything else (script, file or
  // application schemes) could run code or open local files.
  var OPENABLE_SCHEMES = ["http:", "https:", "mailto:"];

  function host() {
    var h = window.zarvokHost;
    return h && typeof h.invoke === "function" ? h : null;
  }

  function send(command, args) {
    try {
      var pending = host().invoke(command, args);
      if (pending && typeof pending.catch === "function") pending.catch(function () {});
    } catch (e) {
      // a refused host command leaves everything as it was
    }
  }

  function isFullscreen() {
    return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
  }

  function enterFullscreen() {
    if (host()) {
      send("window.setFullscreen", { fullscreen: true });
      return;
    }
    var el = document.documentElement;
    var request = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!request) return;
    try {
      var pending = request.call(el);
      if (pending && typeof pending.catch === "function") pending.catch(function () {});
    } catch (e) {
      // refused outside a user gesture: nothing changes
    }
  }

  function exitFullscreen() {
    if (host()) {
      send("window.setFullscreen", { fullscreen: false });
      return;
    }
    if (!isFullscreen()) return;
    var exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (!exit) return;
    try {
      var pending = exit.call(document);
      if (pending && typeof pending.catch === "function") pending.catch(function () {});
    } catch (e) {
      // nothing to leave
    }
  }

  function openableUrl(url) {
    var parsed;
    try {
      parsed = new URL(String(url), window.location.href);
    } catch (e) {
      return null;
    }
    return OPENABLE_SCHEMES.indexOf(parsed.protocol) === -1 ? null : parsed.href;
  }

  return {
    GetPlatform: function () {
      return host() ? "desktop" : "web";
    },
    Quit: function () {
      if (host()) send("app.exit", { code: 0 });
      else window.close();
    },
    Restart: function () {
      window.location.reload();
    },
    EnterFullscreen: enterFullscreen,
    ExitFullscreen: exitFullscreen,
    ToggleFullscreen: function () {
      if (isFullscreen()) exitFullscreen();
      else enterFullscreen();
    },
    IsFullscreen: isFullscreen,
    OpenURL: function (url) {
      var href = openableUrl(url);
      if (!href) {
        console.warn('Application: not opening "' + url + '": only http, https and mailto addresses are opened');
        return;
      }
      if (host()) send("opener.openUrl", { url: href });
      else window.open(href, "_blank", "noopener,noreferrer");
    },
  };
})();
