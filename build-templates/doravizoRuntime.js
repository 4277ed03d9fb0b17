/*
 * Doravizo's runtime: the evaluator, the event bus and the typewriter that reveals chapter nodes.
 *
 * A classic script defining the global `Doravizo` from `DoravizoLanguage` (doravizoLanguage.js), which
 * must be loaded first; the build joins both into the game's one doravizo.js. The editor evaluates
 * the same files (it never keeps a copy), so every game global the runtime touches (Store, Assets,
 * SceneManager, AudioManager and the log functions) is looked up when needed and may be missing.
 */
var Doravizo = (function (language) {
  'use strict';

  // ---------------------------------------------------------------------------------------------
  // Game globals, looked up late so that load order and the editor do not matter.

  function getStore() {
    return typeof Store !== 'undefined' && Store ? Store : null;
  }

  function writeLog(level, args) {
    var fn = null;
    if (level === 'log' && typeof log === 'function') fn = log;
    else if (level === 'warn' && typeof logWarning === 'function') fn = logWarning;
    else if (level === 'error' && typeof logError === 'function') fn = logError;
    try {
      if (fn) fn.apply(null, args);
      else if (typeof console !== 'undefined') console[level === 'log' ? 'log' : level].apply(console, args);
    } catch (e) {
      /* a failing log listener must not stop the story */
    }
  }
  function info() { writeLog('log', Array.prototype.slice.call(arguments)); }
  function warn() { writeLog('warn', Array.prototype.slice.call(arguments)); }
  function error() { writeLog('error', Array.prototype.slice.call(arguments)); }

  var hasOwn = Object.prototype.hasOwnProperty;

  // Plain assignment would let a key such as "__proto__" (a valid variable or keyword name) replace
  // an object's prototype instead of storing a value.
  function setOwn(obj, key, value) {
    Object.defineProperty(obj, key, { value: value, writable: true, enumerable: true, configurable: true });
  }

  // ---------------------------------------------------------------------------------------------
  // The language's parsers, under the names the runtime has always used

  var lex = language.Tokenise;
  var splitArgs = language.SplitArgs;
  var matchParen = language.MatchParen;
  var callArguments = language.CallArguments;
  var parseAction = language.ParseAction;
  var expressionSource = language.ExpressionSource;
  var isWhitelisted = language.IsWhitelisted;

  // ---------------------------------------------------------------------------------------------
  // Expressions
  //
  // The author's text is checked against the whitelist and compiled once; variables reach it as
  // parameters named as they are written ($name is a valid identifier), never as spliced text, so
  // a value holding any character at all (a name such as "Zoë" or "O'Brien", quotes, "</script>")
  // is printed as it stands and cannot change what the expression does.

  var compiled = new Map();
  var COMPILED_LIMIT = 500;

  function valueText(value) {
    if (value === undefined) return 'undefined';
    if (value === null) return 'null';
    try {
      var json = JSON.stringify(value);
      return json === undefined ? 'undefined' : json;
    } catch (e) {
      return 'undefined';
    }
  }

  // An expression sees a variable as the value of its JSON text, as it always has: a copy, so an
  // expression cannot change a Store list in place behind Store.Set, and NaN reads as null.
  function valueOfText(value) {
    if (typeof value === 'string' || typeof value === 'boolean') return value;
    if (typeof value === 'number' && isFinite(value)) return value;
    var text = valueText(value);
    return text === 'undefined' ? undefined : JSON.parse(text);
  }

  function lookupVariable(name, locals) {
    if (locals && hasOwn.call(locals, name)) return locals[name];
    var store = getStore();
    if (!store || typeof store.Get !== 'function') return undefined;
    try {
      return store.Get(name);
    } catch (e) {
      warn('[Doravizo] Expression error:', '$' + name, e);
      return undefined;
    }
  }

  /** The author text's source and names, and its function once it has been made (cached by text). */
  function expressionEntry(text) {
    var entry = compiled.get(text);
    if (entry) return entry;
    var shape = expressionSource(text);
    entry = { source: shape.source, names: shape.names, fn: null };
    if (compiled.size >= COMPILED_LIMIT) compiled.clear();
    compiled.set(text, entry);
    return entry;
  }

  function evaluate(expr, locals) {
    var text = expr === undefined || expr === null ? '' : String(expr);
    if (!isWhitelisted(text)) {
      warn('[Doravizo] Blocked unsafe expression:', text);
      return undefined;
    }
    try {
      var entry = expressionEntry(text);
      // Variables are read before the text is compiled, so that reading one that exists nowhere
      // creates it in the Store even when the expression then fails.
      var args = [valueText];
      for (var k = 0; k < entry.names.length; k++) args.push(valueOfText(lookupVariable(entry.names[k].slice(1), locals)));
      if (!entry.fn) {
        // A function made by the Function constructor sees only the page's global scope, plus its
        // parameters: the variables and "$", which no author text can name. The line break keeps
        // a trailing line comment from swallowing the closing parenthesis.
        entry.fn = Function.apply(null, ['$'].concat(entry.names, ['"use strict";\nreturn (' + entry.source + '\n);']));
      }
      return entry.fn.apply(undefined, args);
    } catch (e) {
      warn('[Doravizo] Expression error:', text, e);
      return undefined;
    }
  }

  // Loops are capped so that a range or count that is huge or infinite cannot hang the page.
  var MAX_LOOP_ITEMS = 100000;

  function countTo(limit, from) {
    var items = [];
    if (typeof limit !== 'number' || !isFinite(limit)) return items;
    var count = Math.floor(limit);
    if (count > MAX_LOOP_ITEMS) {
      warn('[Doravizo] Loop limited to ' + MAX_LOOP_ITEMS + ' items, asked for', count);
      count = MAX_LOOP_ITEMS;
    }
    for (var k = 0; k < count; k++) items.push(from + k);
    return items;
  }

  function toLoopNumber(value) {
    return value === undefined || value === null ? 0 : Number(value);
  }

  function resolveIterable(iterExpr, locals) {
    var text = String(iterExpr).trim();
    var rangeArgs = callArguments(text, 'range');
    if (rangeArgs !== null && matchParen(text, text.indexOf('(')) === text.length - 1) {
      var bounds = splitArgs(rangeArgs);
      if (bounds.length === 2) {
        var a = toLoopNumber(evaluate(bounds[0], locals));
        var b = toLoopNumber(evaluate(bounds[1], locals));
        if (!isFinite(a) || !isFinite(b)) return [];
        return countTo(b - a, a);
      }
    }
    var value = evaluate(text, locals);
    if (Array.isArray(value)) return value.slice();
    if (typeof value === 'number') return countTo(value, 0);
    return [];
  }

  // ---------------------------------------------------------------------------------------------
  // Logic processing

  // Nested if/for bodies are tokenised and processed recursively; the cap keeps a pathological
  // nesting from exhausting the call stack.
  var MAX_LOGIC_DEPTH = 64;

  function printText(node, locals) {
    var value = evaluate(node.expr, locals);
    if ((value === undefined || value === null) && node.fallback !== undefined) value = evaluate(node.fallback, locals);
    if (value === undefined || value === null) return null;
    var text;
    try {
      text = String(value);
    } catch (e) {
      warn('[Doravizo] Expression error:', node.expr, e);
      return null;
    }
    if (node.cap !== undefined && evaluate(node.cap, locals)) text = text.charAt(0).toUpperCase() + text.slice(1);
    return text;
  }

  function processInto(out, tokens, locals, depth) {
    for (var k = 0; k < tokens.length; k++) {
      var token = tokens[k];
      if (!token || token.type !== 'logic') {
        if (token) out.push(token);
        continue;
      }
      var node = token.value || {};
      try {
        switch (node.kind) {
          case 'set': {
            var value = evaluate(node.expr, locals);
            var store = getStore();
            if (store && typeof store.Set === 'function') store.Set(node.varName, value);
            break;
          }
          case 'print': {
            var text = printText(node, locals);
            if (text !== null) out.push({ type: 'word', value: text });
            break;
          }
          case 'log':
            info('[Doravizo log]', evaluate(node.expr, locals));
            break;
          case 'if': {
            var branch = evaluate(node.condition, locals) ? node.body : node.elseBody;
            if (branch) nested(out, branch, locals, depth);
            break;
          }
          case 'for': {
            var items = resolveIterable(node.iterExpr, locals);
            if (!items.length) break;
            var bodyTokens = lex(node.body);
            for (var it = 0; it < items.length; it++) {
              setOwn(locals, node.varName, items[it]);
              if (depth >= MAX_LOGIC_DEPTH) {
                warn('[Doravizo] Logic nested too deeply; block skipped.');
                break;
              }
              processInto(out, bodyTokens, locals, depth + 1);
            }
            break;
          }
          default:
            break;
        }
      } catch (e) {
        error('[Doravizo] Logic block failed:', node.kind, e);
      }
    }
    return out;
  }

  function nested(out, markup, locals, depth) {
    if (depth >= MAX_LOGIC_DEPTH) {
      warn('[Doravizo] Logic nested too deeply; block skipped.');
      return;
    }
    processInto(out, lex(markup), locals, depth + 1);
  }

  function processLogic(tokens, variables) {
    var locals = variables && typeof variables.value === 'object' && variables.value !== null ? variables.value : {};
    if (!Array.isArray(tokens)) return [];
    return processInto([], tokens, locals, 0);
  }

  // ---------------------------------------------------------------------------------------------
  // Events

  var listeners = new Map();

  function Register(eventName, handler) {
    var list = listeners.get(eventName);
    if (!list) listeners.set(eventName, (list = []));
    list.push(handler);
  }

  function Unregister(eventName, handler) {
    if (handler === undefined) return;
    var list = listeners.get(eventName);
    if (!list) return;
    for (var k = list.length - 1; k >= 0; k--) if (list[k] === handler) list.splice(k, 1);
  }

  function unregisterAll(eventName) {
    var list = listeners.get(eventName);
    if (list) list.length = 0;
  }

  // Calls the handlers of one dispatch in order, each awaited. A handler that throws is reported and
  // the next one runs, so a faulty scene script cannot strand the story.
  async function dispatch(eventName, extra, args, kwargs) {
    var list = listeners.get(eventName);
    if (!list || !list.length) return;
    var snapshot = list.slice();
    var record = { name: eventName, args: args || [], kwargs: kwargs || {} };
    if (extra) for (var key in extra) if (hasOwn.call(extra, key)) record[key] = extra[key];
    for (var k = 0; k < snapshot.length; k++) {
      var handler = snapshot[k];
      if (typeof handler !== 'function') {
        warn('Doravizo: null handler for', eventName);
        continue;
      }
      try {
        await handler(record);
      } catch (e) {
        error('[Doravizo] Handler for "' + eventName + '" failed:', e);
      }
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Engine state

  var state = {
    chapter: null,
    element: null,
    options: {},
    clickTarget: null,
    activeSkip: null,
    activeCancel: null,
    current: null,
    paused: false,
    pauseWaiters: [],
    clickWaiter: null,
  };

  function releasePauseWaiters() {
    var waiters = state.pauseWaiters;
    state.pauseWaiters = [];
    for (var k = 0; k < waiters.length; k++) waiters[k]();
  }

  function resolveClickWait(onlyFor) {
    var waiter = state.clickWaiter;
    if (!waiter || (onlyFor && waiter.reveal !== onlyFor)) return false;
    state.clickWaiter = null;
    waiter.resolve();
    return true;
  }

  function onContainerClick(event) {
    var target = event && event.target;
    var link = target && typeof target.closest === 'function' ? target.closest('.style-link') : null;
    if (link && link.hasAttribute('data-args')) {
      RevealNode(link.getAttribute('data-args'));
      return;
    }
    if (resolveClickWait(null)) return;
    if (!state.paused && state.activeSkip) state.activeSkip();
  }

  function Init(element, options) {
    if (!element) {
      error('[Doravizo] Init needs an element to reveal into.');
      return;
    }
    state.element = element;
    state.options = options || {};
    if (element.classList) element.classList.add('style-base');
    var container = state.options.container || element.parentElement || null;
    // One listener at a time: a scene that calls Init again on entry moves it instead of adding one.
    if (state.clickTarget) state.clickTarget.removeEventListener('click', onContainerClick);
    state.clickTarget = container;
    if (container) container.addEventListener('click', onContainerClick);
  }

  function Pause() {
    state.paused = true;
  }

  function Unpause() {
    state.paused = false;
    releasePauseWaiters();
  }

  function IsPaused() {
    return state.paused;
  }

  // ---------------------------------------------------------------------------------------------
  // Waiting

  // A zero delay yields through a message rather than a timer: browsers stretch chained zero timers
  // to several milliseconds, while the page must still get the chance to paint between characters.
  var yieldQueue = [];
  var yieldChannel = null;
  function yieldToPage(fn) {
    if (!yieldChannel && typeof MessageChannel === 'function') {
      yieldChannel = new MessageChannel();
      yieldChannel.port1.onmessage = function () {
        var next = yieldQueue.shift();
        if (next) next();
      };
      if (typeof yieldChannel.port1.unref === 'function') yieldChannel.port1.unref();
    }
    if (!yieldChannel) return setTimeout(fn, 0);
    yieldQueue.push(fn);
    yieldChannel.port2.postMessage(null);
    return null;
  }

  function wait(reveal, ms) {
    if (reveal.cancelled) return Promise.resolve();
    return new Promise(function (resolve) {
      var entry = { timer: null, resolve: null };
      entry.resolve = function () {
        if (reveal.pending === entry) reveal.pending = null;
        if (entry.timer !== null) clearTimeout(entry.timer);
        entry.timer = null;
        resolve();
      };
      reveal.pending = entry;
      if (ms > 0) entry.timer = setTimeout(entry.resolve, ms);
      else yieldToPage(entry.resolve);
    });
  }

  function endDelay(reveal) {
    if (reveal.pending) reveal.pending.resolve();
  }

  async function pauseGate(reveal) {
    while (state.paused && !reveal.cancelled) {
      await new Promise(function (resolve) {
        state.pauseWaiters.push(resolve);
      });
    }
  }

  function waitForClick(reveal) {
    if (reveal.cancelled) return Promise.resolve();
    resolveClickWait(null);
    return new Promise(function (resolve) {
      state.clickWaiter = { reveal: reveal, resolve: resolve };
    });
  }

  // ---------------------------------------------------------------------------------------------
  // Writing into the text element (text always arrives as text nodes, never parsed as markup)

  function appendText(parent, text) {
    if (!text) return;
    var last = parent.lastChild;
    if (last && last.nodeType === 3) last.appendData(text);
    else parent.appendChild(parent.ownerDocument.createTextNode(text));
  }

  function makeStyleSpan(doc, className, args) {
    var span = doc.createElement('span');
    span.className = className;
    span.style.display = 'inline-block';
    if (args !== null && args !== undefined) span.setAttribute('data-args', args);
    return span;
  }

  function clearElement(el) {
    while (el.firstChild) el.removeChild(el.firstChild);
  }

  function top(reveal) {
    return reveal.stack[reveal.stack.length - 1];
  }

  async function revealWord(reveal, word) {
    var parent = top(reveal);
    if (reveal.skipped) {
      appendText(parent, word);
      return;
    }
    var doc = parent.ownerDocument;
    var wrapper = doc.createElement('span');
    wrapper.style.display = 'inline-block';
    wrapper.style.whiteSpace = 'nowrap';
    var shown = doc.createElement('span');
    var hidden = doc.createElement('span');
    hidden.style.visibility = 'hidden';
    hidden.textContent = word;
    wrapper.appendChild(shown);
    wrapper.appendChild(hidden);
    parent.appendChild(wrapper);
    var n = word.length;
    for (var i = 0; i <= n; i++) {
      if (reveal.cancelled || reveal.skipped) break;
      await dispatch('OnTextCharPlace', { char: i < n ? word[i] : undefined });
      if (reveal.cancelled) break;
      shown.textContent = word.slice(0, i);
      hidden.textContent = word.slice(i);
      if (i < n) {
        await wait(reveal, reveal.delay);
        await pauseGate(reveal);
      }
    }
    if (wrapper.parentNode) wrapper.parentNode.removeChild(wrapper);
    if (!reveal.cancelled) appendText(parent, word);
  }

  function applyTag(reveal, tag) {
    if (tag.isClosing) {
      if (reveal.stack.length > 1) reveal.stack.pop();
      return;
    }
    var payload = Array.isArray(tag.payload) ? tag.payload : [];
    var span = makeStyleSpan(top(reveal).ownerDocument, 'style-' + tag.tag, payload.length ? payload.join(' ') : null);
    top(reveal).appendChild(span);
    reveal.stack.push(span);
  }

  // Empties the text element and reopens the style spans that were open, outermost first.
  function wipeKeepingStyles(reveal) {
    var el = reveal.stack[0];
    var open = reveal.stack.slice(1);
    clearElement(el);
    var stack = [el];
    for (var k = 0; k < open.length; k++) {
      var span = makeStyleSpan(el.ownerDocument, open[k].className, open[k].getAttribute('data-args'));
      stack[stack.length - 1].appendChild(span);
      stack.push(span);
    }
    reveal.stack = stack;
  }

  // ---------------------------------------------------------------------------------------------
  // Actions

  // An optional numeric argument: absent or not a finite number means "use the callee's default".
  function optionalNumber(value) {
    if (value === undefined || value === null || String(value).trim() === '') return undefined;
    var n = Number(value);
    return isFinite(n) ? n : undefined;
  }

  function report(promiseLike, what) {
    if (promiseLike && typeof promiseLike.then === 'function') {
      promiseLike.then(null, function (e) {
        error('[Doravizo] ' + what + ' failed:', e);
      });
    }
  }

  function callManager(getManager, managerName, method, args, what) {
    var manager = getManager();
    if (!manager || typeof manager[method] !== 'function') {
      error('[Doravizo] ' + managerName + '.' + method + ' is not available.');
      return;
    }
    try {
      report(manager[method].apply(manager, args), what);
    } catch (e) {
      error('[Doravizo] ' + what + ' failed:', e);
    }
  }

  function audio() {
    return typeof AudioManager !== 'undefined' ? AudioManager : null;
  }
  function scenes() {
    return typeof SceneManager !== 'undefined' ? SceneManager : null;
  }

  function audioWithKey(action, method, label) {
    var key = action.args[0];
    if (!key) {
      error('No audio key provided for ' + label + ' action.');
      return;
    }
    var args = [key];
    if (method === 'PlayMusic' || method === 'PlayAmbient') args.push(optionalNumber(action.args[1]));
    callManager(audio, 'AudioManager', method, args, label + ' "' + key + '"');
  }

  var CHARACTER_ACTIONS = { SetCharacter: true, UnsetCharacter: true, UnsetCharacterAll: true };
  // The names performAction handles itself; every other name is dispatched as an event.
  var BUILTIN_ACTIONS = language.BuiltinActions;

  async function performAction(reveal, action) {
    var name = action.name;
    if (CHARACTER_ACTIONS[name] === true) {
      state.paused = true;
      dispatch(name, null, action.args, action.kwargs);
      return;
    }
    switch (name) {
      case 'AwaitClick':
      case 'ClickClear':
      case 'AwaitClickClear':
        await dispatch('SectionEnd');
        await dispatch('WaitingForClick');
        await waitForClick(reveal);
        reveal.skipped = false;
        await dispatch('SectionStart');
        if (name !== 'AwaitClick' && !reveal.cancelled) wipeKeepingStyles(reveal);
        return;
      case 'Pause': {
        var seconds = parseFloat(action.args[0]);
        if (!isFinite(seconds) || seconds === 0) seconds = 1;
        if (!reveal.skipped) await wait(reveal, seconds * 1000);
        return;
      }
      case 'TextSpeed': {
        var m = parseFloat(action.args[0]);
        if (m > 0 && isFinite(m)) reveal.delay = reveal.baseDelay / m;
        return;
      }
      case 'AutoLink':
        RevealNode(action.args[0]);
        return;
      case 'SwitchScene': {
        var scene = action.args[0];
        if (!scene) {
          error('No scene name provided for SwitchScene action.');
          return;
        }
        callManager(scenes, 'SceneManager', 'SwitchScene', [scene, optionalNumber(action.args[1]), optionalNumber(action.args[2])], 'SwitchScene "' + scene + '"');
        return;
      }
      case 'LinkOption': {
        if (action.args[0] === undefined) {
          warn('[Doravizo] LinkOption without a node id is ignored.');
          return;
        }
        reveal.choices.push({ id: action.args[0], text: action.args.length > 1 ? action.args[1] : action.args[0] });
        return;
      }
      case 'Music':
        audioWithKey(action, 'PlayMusic', 'Music');
        return;
      case 'StopMusic':
        callManager(audio, 'AudioManager', 'StopMusic', [optionalNumber(action.args[0])], 'StopMusic');
        return;
      case 'Ambient':
        audioWithKey(action, 'PlayAmbient', 'Ambient');
        return;
      case 'StopAmbient':
        callManager(audio, 'AudioManager', 'StopAmbient', [optionalNumber(action.args[0])], 'StopAmbient');
        return;
      case 'SFX':
        audioWithKey(action, 'PlaySFX', 'SFX');
        return;
      case 'Voice':
        audioWithKey(action, 'PlayVoice', 'Voice');
        return;
      default:
        dispatch(name, null, action.args, action.kwargs);
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Reveal

  async function finish(reveal) {
    if (reveal.finished) return;
    reveal.finished = true;
    // Only this reveal's own skip is withdrawn: a reveal that was replaced while it waited on a slow
    // handler must not disarm the skip of the reveal now on screen.
    if (state.activeSkip === reveal.skip) state.activeSkip = null;
    try {
      await dispatch('SectionEnd');
      await dispatch('NodeEnd');
      if (reveal.choices.length) await dispatch('OptionsReady', { options: reveal.choices.slice() });
    } finally {
      reveal.settle();
    }
  }

  async function run(reveal) {
    if (reveal.finished) return;
    if (!reveal.cancelled) state.activeSkip = reveal.skip;
    try {
      await dispatch('NodeStart');
      await dispatch('SectionStart');
      var tokens = reveal.tokens;
      for (var k = 0; k < tokens.length; k++) {
        if (reveal.cancelled) break;
        await pauseGate(reveal);
        if (reveal.cancelled) break;
        var token = tokens[k];
        switch (token.type) {
          case 'tag':
            applyTag(reveal, token.value || {});
            break;
          case 'action':
            await performAction(reveal, parseAction(token.value));
            break;
          case 'word':
            await revealWord(reveal, String(token.value));
            break;
          case 'space':
            appendText(top(reveal), String(token.value));
            break;
          default:
            break;
        }
      }
    } catch (e) {
      error('[Doravizo] Reveal stopped by an error:', e);
    }
    await finish(reveal);
  }

  function findNode(chapter, id) {
    var nodes = chapter && Array.isArray(chapter.nodes) ? chapter.nodes : [];
    for (var k = 0; k < nodes.length; k++) {
      var node = nodes[k];
      if (node && node.id !== undefined && node.id !== null && String(node.id) === String(id)) return node;
    }
    return null;
  }

  function baseDelay(options) {
    var speed = options ? options.speed : undefined;
    if (speed === undefined || speed === null || speed === '') return 30;
    var n = Number(speed);
    return isFinite(n) && n >= 0 ? n : 30;
  }

  function RevealNode(id) {
    if (state.activeCancel) {
      state.activeCancel();
      state.activeCancel = null;
    }
    resolveClickWait(null);
    state.paused = false;
    releasePauseWaiters();

    var node = findNode(state.chapter, id);
    if (!node) {
      error('[Doravizo] Node "' + id + '" not found.');
      return undefined;
    }
    var element = state.element;
    if (!element) {
      error('[Doravizo] Call Doravizo.Init before revealing a node.');
      return undefined;
    }

    var options = state.options || {};
    var locals = options.variables && typeof options.variables === 'object' ? options.variables : {};
    var tokens = processLogic(lex(node.content === undefined || node.content === null ? '' : node.content), { value: locals });

    clearElement(element);

    var settle;
    var promise = new Promise(function (resolve) {
      settle = resolve;
    });
    var reveal = {
      node: node,
      tokens: tokens,
      baseDelay: baseDelay(options),
      delay: 0,
      stack: [element],
      cancelled: false,
      skipped: false,
      finished: false,
      choices: [],
      pending: null,
      settle: settle,
      skip: null,
    };
    reveal.delay = reveal.baseDelay;
    reveal.skip = function () {
      reveal.skipped = true;
      endDelay(reveal);
    };
    function cancel() {
      reveal.cancelled = true;
      endDelay(reveal);
    }

    state.activeSkip = null;
    state.activeCancel = cancel;
    state.current = reveal;
    setTimeout(function () {
      run(reveal);
    }, 0);

    return {
      promise: promise,
      skip: function () {
        reveal.skip();
      },
      stop: function () {
        cancel();
        // The engine-wide waits and the paused flag belong to the reveal on screen; stopping an
        // older controller leaves them alone.
        if (state.current === reveal) {
          resolveClickWait(reveal);
          state.paused = false;
          releasePauseWaiters();
        }
        finish(reveal);
      },
      pause: function () {
        state.paused = true;
        endDelay(reveal);
      },
      resume: function () {
        Unpause();
      },
      isPaused: function () {
        return state.paused;
      },
    };
  }

  // ---------------------------------------------------------------------------------------------
  // Chapters

  function chapterLabel(chapter, fallback) {
    if (fallback !== undefined) return fallback;
    if (chapter && typeof chapter === 'object') return chapter.name || chapter.id || '(unnamed chapter)';
    return String(chapter);
  }

  async function startChapter(chapter, label) {
    if (!chapter) {
      error('[Doravizo] Chapter "' + String(chapter) + '" not provided.');
      return undefined;
    }
    state.chapter = chapter;
    var nodes = Array.isArray(chapter.nodes) ? chapter.nodes : [];
    for (var k = 0; k < nodes.length; k++) {
      if (nodes[k] && nodes[k].isStartNode === true) return RevealNode(nodes[k].id);
    }
    error('[Doravizo] Chapter "' + chapterLabel(chapter, label) + '" has no start node.');
    return undefined;
  }

  function StartRevealChapter(chapter) {
    return startChapter(chapter);
  }

  async function loadAndStart(load, label) {
    var chapter = null;
    try {
      chapter = await load();
    } catch (e) {
      error('[Doravizo] Chapter "' + label + '" failed to load:', e);
      state.chapter = null;
      chapter = null;
    }
    return startChapter(chapter, label);
  }

  function StartRevealChapterByID(key) {
    return loadAndStart(function () {
      if (typeof Assets === 'undefined' || !Assets) throw new Error('Assets is not available');
      return Assets.LoadFile(key, 'chapter');
    }, key);
  }

  function StartRevealChapterByPath(path) {
    return loadAndStart(function () {
      if (typeof Assets === 'undefined' || !Assets) throw new Error('Assets is not available');
      return Assets.LodeFileFromURL(path);
    }, path);
  }

  return {
    Init: Init,
    Register: Register,
    Unregister: Unregister,
    unregisterAll: unregisterAll,
    StartRevealChapter: StartRevealChapter,
    StartRevealChapterByID: StartRevealChapterByID,
    StartRevealChapterByPath: StartRevealChapterByPath,
    RevealNode: RevealNode,
    Pause: Pause,
    Unpause: Unpause,
    IsPaused: IsPaused,
    Tokenise: lex,
    ProcessLogic: processLogic,
    ParseAction: parseAction,
    BuiltinActions: BUILTIN_ACTIONS.slice(),
    Evaluate: evaluate,
  };
})(DoravizoLanguage);
