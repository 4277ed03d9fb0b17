/*
 * Doravizo's language: the story markup of chapter nodes as the game reads it. The tokenizer, the
 * action and logic-block parsers and the expression checks, with no game global and no side effect.
 *
 * A classic script defining `DoravizoLanguage`. Games never see it alone: the build writes it into
 * doravizo.js together with the runtime (doravizoRuntime.js), inside one closure, so that a game has
 * one global, `Doravizo`. The editor evaluates this same file to check what authors write, and may
 * pass a `problems` list to the tokenizer to hear about every construct the game will drop or misread.
 */
var DoravizoLanguage = (function () {
  'use strict';

  // Plain assignment would let a key such as "__proto__" (a valid variable or keyword name) replace
  // an object's prototype instead of storing a value.
  function setOwn(obj, key, value) {
    Object.defineProperty(obj, key, { value: value, writable: true, enumerable: true, configurable: true });
  }

  // ---------------------------------------------------------------------------------------------
  // Tokenizer

  var WHITESPACE_RUN = /\s+/y;
  var WORD_RUN = /(?:[^\s<\[{\/]|\/(?!\*))+/y;
  var ELSE_OPENER = /\s*else\s*\{/y;

  // Returns the index of the "}" that balances the "{" at `open`, or -1 when the braces never balance.
  function matchBrace(src, open) {
    var depth = 0;
    for (var k = open; k < src.length; k++) {
      var c = src.charCodeAt(k);
      if (c === 123) depth++;
      else if (c === 125) {
        depth--;
        if (depth === 0) return k;
      }
    }
    return -1;
  }

  // Why a block in braces was not recognised (the game drops it without a word).
  function blockProblem(content, before) {
    if (/^else\b/.test(content) || /(?:^|\s)else\s*$/.test(before)) return 'elseWithoutIf';
    if (/^if\s*\(/.test(content)) return 'ifOnOneLine';
    if (/^for\s*\(/.test(content)) return 'malformedFor';
    if (/^(?:set|print|log) ?\(/.test(content)) return 'malformedCall';
    return 'unrecognisedBlock';
  }

  // `ranges`, when given an array, receives for every token the [start, end) of the source text it
  // was read from (the newline an action, block or comment swallows included); editors use it to
  // show the markup exactly as the game reads it. `problems`, when given an array, receives a record
  // { kind, from, to } for every construct the game reads otherwise than its author most likely
  // meant: see `blockProblem` and the kinds below. The tokens are the same either way.
  function lex(source, ranges, problems) {
    var src = source === undefined || source === null ? '' : String(source);
    var tokens = [];
    var track = Array.isArray(ranges);
    var report = Array.isArray(problems) ? problems : null;
    function emit(token, start, end) {
      tokens.push(token);
      if (track) ranges.push([start, end]);
    }
    var n = src.length;
    var i = 0;
    // Cached look-ahead: once no ">" or "]" lies beyond a position, none lies beyond any later one.
    var nextGt = 0;
    var nextBracket = 0;

    while (i < n) {
      var c = src[i];

      if (c === '`' && src[i + 1] === '\n') {
        i += 2;
        continue;
      }

      if (c === '/' && src[i + 1] === '*') {
        var close = src.indexOf('*/', i + 2);
        var end = close < 0 ? n : close + 2;
        if (close < 0 && report) report.push({ kind: 'unclosedComment', from: i, to: n });
        if (src[end] === '\n') end++;
        emit({ type: 'comment', value: src.slice(i, end) }, i, end);
        i = end;
        continue;
      }

      if (c === '<') {
        if (nextGt !== -1 && nextGt <= i) nextGt = src.indexOf('>', i + 1);
        if (nextGt === -1) {
          emit({ type: 'word', value: '<' }, i, i + 1);
          i++;
          continue;
        }
        var pieces = src.slice(i + 1, nextGt).split(' ');
        var name = pieces[0];
        var isClosing = name.charAt(0) === '/';
        if (isClosing) name = name.slice(1);
        emit({ type: 'tag', value: { tag: name, isClosing: isClosing, payload: pieces.slice(1) } }, i, nextGt + 1);
        i = nextGt + 1;
        continue;
      }

      if (c === '[') {
        if (nextBracket !== -1 && nextBracket <= i) nextBracket = src.indexOf(']', i + 1);
        if (nextBracket === -1) {
          if (report) report.push({ kind: 'unclosedAction', from: i, to: i + 1 });
          emit({ type: 'word', value: '[' }, i, i + 1);
          i++;
          continue;
        }
        var actionStart = i;
        i = nextBracket + 1;
        if (src[i] === '\n') i++;
        emit({ type: 'action', value: src.slice(actionStart, nextBracket + 1) }, actionStart, i);
        continue;
      }

      if (c === '{') {
        var closeBrace = matchBrace(src, i);
        var content = closeBrace < 0 ? src.slice(i + 1) : src.slice(i + 1, closeBrace);
        var after = closeBrace < 0 ? n : closeBrace + 1;
        var elseBody;
        var elseClose = 0;
        if (closeBrace >= 0) {
          ELSE_OPENER.lastIndex = after;
          if (ELSE_OPENER.test(src)) {
            var elseOpen = ELSE_OPENER.lastIndex - 1;
            var elseClose = matchBrace(src, elseOpen);
            elseBody = (elseClose < 0 ? src.slice(elseOpen + 1) : src.slice(elseOpen + 1, elseClose)).trim();
            after = elseClose < 0 ? n : elseClose + 1;
          }
        }
        var node = parseLogicBlock(content.trim(), elseBody);
        if (report) {
          if (closeBrace < 0 || elseClose < 0) report.push({ kind: 'unclosedBlock', from: closeBrace < 0 ? i : elseOpen, to: n });
          else if (!node) report.push({ kind: blockProblem(content.trim(), src.slice(Math.max(0, i - 16), i)), from: i, to: after });
        }
        if (src[after] === '\n') after++;
        if (node) emit({ type: 'logic', value: node }, i, after);
        i = after;
        continue;
      }

      WHITESPACE_RUN.lastIndex = i;
      if (WHITESPACE_RUN.test(src)) {
        emit({ type: 'space', value: src.slice(i, WHITESPACE_RUN.lastIndex) }, i, WHITESPACE_RUN.lastIndex);
        i = WHITESPACE_RUN.lastIndex;
        continue;
      }

      WORD_RUN.lastIndex = i;
      var wordEnd = WORD_RUN.test(src) ? WORD_RUN.lastIndex : i + 1;
      emit({ type: 'word', value: src.slice(i, wordEnd) }, i, wordEnd);
      i = wordEnd;
    }
    return tokens;
  }

  // ---------------------------------------------------------------------------------------------
  // Arguments and actions

  function splitArgs(text) {
    var args = [];
    var current = '';
    var depth = 0;
    var quote = null;
    for (var k = 0; k < text.length; k++) {
      var ch = text[k];
      if (quote) {
        current += ch;
        if (ch === quote && text[k - 1] !== '\\') quote = null;
        continue;
      }
      if (ch === '"' || ch === "'") {
        quote = ch;
        current += ch;
        continue;
      }
      if (ch === '(') depth++;
      else if (ch === ')') depth--;
      else if (ch === ',' && depth === 0) {
        args.push(current.trim());
        current = '';
        continue;
      }
      current += ch;
    }
    current = current.trim();
    if (current !== '') args.push(current);
    return args;
  }

  // Index of the ")" that balances the "(" at `open`, counting parentheses only; -1 when unbalanced.
  function matchParen(text, open) {
    var depth = 0;
    for (var k = open; k < text.length; k++) {
      var c = text[k];
      if (c === '(') depth++;
      else if (c === ')') {
        depth--;
        if (depth === 0) return k;
      }
    }
    return -1;
  }

  function unquote(s) {
    if (s.length >= 2) {
      var q = s[0];
      if ((q === '"' || q === "'" || q === '`') && s[s.length - 1] === q) return s.slice(1, -1);
    }
    return s;
  }

  var KEYWORD_ARG = /^(\w+)\s*=\s*([\s\S]+)$/;

  function parseAction(raw) {
    var text = String(raw === undefined || raw === null ? '' : raw);
    if (text.charAt(0) === '[') text = text.slice(1);
    if (text.charAt(text.length - 1) === ']') text = text.slice(0, -1);
    text = text.trim();
    var result = { name: text, args: [], kwargs: {} };
    var open = text.indexOf('(');
    if (open < 0) return result;
    result.name = text.slice(0, open).trim();
    var close = matchParen(text, open);
    var argText = close < 0 ? '' : text.slice(open + 1, close);
    var parts = splitArgs(argText);
    for (var k = 0; k < parts.length; k++) {
      var kw = KEYWORD_ARG.exec(parts[k]);
      if (kw) setOwn(result.kwargs, kw[1], unquote(kw[2].trim()));
      else result.args.push(unquote(parts[k]));
    }
    return result;
  }

  // ---------------------------------------------------------------------------------------------
  // Logic blocks

  var CALL_HEADS = { set: /^set ?\(/, print: /^print ?\(/, log: /^log ?\(/, range: /^range ?\(/ };

  // The argument text of `name(` ... `)` at the start of `text`, or null when the form does not fit.
  function callArguments(text, name) {
    var m = CALL_HEADS[name].exec(text);
    if (!m) return null;
    var open = m[0].length - 1;
    var close = matchParen(text, open);
    if (close < 0) return null;
    return text.slice(open + 1, close);
  }

  var PRINT_SHORTHAND = /^\$\w+$/;
  var IF_HEAD = /^if\s*\(/;
  var FOR_HEAD = /^for\s*\(\s*\$(\w+)\s+in\s+/;
  var HORIZONTAL_SPACE_THEN_NEWLINE = /[^\S\n]*\n/y;

  function parseLogicBlock(content, elseBody) {
    var text = String(content);

    var setArgs = callArguments(text, 'set');
    if (setArgs !== null) {
      var parts = splitArgs(setArgs);
      if (parts.length >= 2) {
        var varName = parts[0].trim();
        if (varName.charAt(0) === '$') varName = varName.slice(1);
        return { kind: 'set', varName: varName, expr: parts.slice(1).join(',').trim() };
      }
    }

    if (PRINT_SHORTHAND.test(text)) return { kind: 'print', expr: text };

    var printArgs = callArguments(text, 'print');
    if (printArgs !== null) {
      var pargs = splitArgs(printArgs);
      var node = { kind: 'print', expr: pargs.length ? pargs[0] : '' };
      for (var k = 1; k < pargs.length; k++) {
        var kw = KEYWORD_ARG.exec(pargs[k]);
        if (kw) {
          var key = kw[1].toLowerCase();
          if (key === 'fallback' || key === 'cap') node[key] = kw[2].trim();
        } else if (node.fallback === undefined) {
          node.fallback = pargs[k];
        }
      }
      return node;
    }

    var logArgs = callArguments(text, 'log');
    if (logArgs !== null) return { kind: 'log', expr: logArgs.trim() };

    if (IF_HEAD.test(text)) {
      var lineEnd = text.indexOf('\n');
      if (lineEnd >= 0) {
        var head = text.slice(0, lineEnd).replace(/\s+$/, '');
        if (head.charAt(head.length - 1) === ')') {
          var condition = head.slice(head.indexOf('(') + 1, head.length - 1);
          var lines = text.slice(lineEnd + 1).split('\n');
          var firstElse = -1;
          var secondElse = -1;
          for (var li = 0; li < lines.length; li++) {
            if (lines[li].trim() === 'else') {
              if (firstElse < 0) firstElse = li;
              else {
                secondElse = li;
                break;
              }
            }
          }
          var ifNode = { kind: 'if', condition: condition, body: '' };
          if (firstElse < 0) {
            ifNode.body = lines.join('\n').trim();
          } else {
            ifNode.body = lines.slice(0, firstElse).join('\n').trim();
            ifNode.elseBody = lines.slice(firstElse + 1, secondElse < 0 ? lines.length : secondElse).join('\n').trim();
          }
          if (elseBody !== undefined) ifNode.elseBody = elseBody;
          return ifNode;
        }
      }
    }

    var forHead = FOR_HEAD.exec(text);
    if (forHead) {
      var start = forHead[0].length;
      for (var p = text.indexOf(')', start); p >= 0; p = text.indexOf(')', p + 1)) {
        HORIZONTAL_SPACE_THEN_NEWLINE.lastIndex = p + 1;
        if (HORIZONTAL_SPACE_THEN_NEWLINE.test(text)) {
          return {
            kind: 'for',
            varName: forHead[1],
            iterExpr: text.slice(start, p).trim(),
            body: text.slice(HORIZONTAL_SPACE_THEN_NEWLINE.lastIndex).trim(),
          };
        }
      }
    }

    return null;
  }


  // ---------------------------------------------------------------------------------------------
  // Expressions
  //
  // The author's text is checked against the whitelist and compiled once; variables reach it as
  // parameters named as they are written ($name is a valid identifier), never as spliced text, so
  // a value holding any character at all (a name such as "Zoë" or "O'Brien", quotes, "</script>")
  // is printed as it stands and cannot change what the expression does.

  var SAFE_EXPRESSION = /^[\sA-Za-z0-9_+\-*\/%<>=!&|().,?\[\]{}:"'`]+$/;
  var VARIABLE_REFERENCE = /\$(\w+)/g;
  var REFERENCE_AT = /\$\w+/y;

  /**
   * The script source of an author's expression and the variable names it reads. A reference in
   * code stays as written; one inside a string literal becomes a placeholder that inserts the
   * value's JSON text, which is what that string has always shown. The whitelist leaves no
   * backslash and no other "$" in the text, so a string simply runs to its next quote.
   */
  function expressionSource(text) {
    var names = [];
    var seen = Object.create(null);
    var out = '';
    var i = 0;
    function reference() {
      REFERENCE_AT.lastIndex = i;
      var m = REFERENCE_AT.exec(text);
      if (!m) return null;
      i += m[0].length;
      if (!seen[m[0]]) {
        seen[m[0]] = true;
        names.push(m[0]);
      }
      return m[0];
    }
    while (i < text.length) {
      var ch = text.charAt(i);
      var ref;
      if (ch === '/' && text.charAt(i + 1) === '/') {
        var eol = text.indexOf('\n', i);
        var endLine = eol < 0 ? text.length : eol;
        out += text.slice(i, endLine);
        i = endLine;
      } else if (ch === '/' && text.charAt(i + 1) === '*') {
        var close = text.indexOf('*/', i + 2);
        var endComment = close < 0 ? text.length : close + 2;
        out += text.slice(i, endComment);
        i = endComment;
      } else if (ch === '"' || ch === "'" || ch === '`') {
        var end = text.indexOf(ch, i + 1);
        if (end < 0) end = text.length;
        var body = text.slice(i + 1, end);
        if (body.indexOf('$') < 0) {
          out += text.slice(i, end + 1);
          i = end + 1;
          continue;
        }
        // A template literal carries the placeholders; a backtick of a quoted string is escaped.
        var literal = '`';
        i += 1;
        while (i < end) {
          ref = text.charAt(i) === '$' ? reference() : null;
          if (ref) {
            literal += '${$(' + ref + ')}';
          } else {
            literal += text.charAt(i) === '`' ? '\\`' : text.charAt(i);
            i += 1;
          }
        }
        out += literal + (end < text.length ? '`' : '');
        i = end + 1;
      } else if (ch === '$' && (ref = reference())) {
        out += ref;
      } else {
        out += ch;
        i += 1;
      }
    }
    return { source: out, names: names };
  }

  function isWhitelisted(text) {
    return SAFE_EXPRESSION.test(String(text === undefined || text === null ? '' : text).replace(VARIABLE_REFERENCE, '_'));
  }

  /**
   * Why the game would refuse an expression, or null when it would run it: "unsafe" (outside the
   * whitelist, blocked before it runs) or "syntax" (not one expression of the scripting language,
   * with the parser's message). Compiling is all this does; nothing of the author's text runs.
   */
  function checkExpression(text) {
    var value = text === undefined || text === null ? '' : String(text);
    if (!isWhitelisted(value)) return { kind: 'unsafe', message: '' };
    try {
      var shape = expressionSource(value);
      Function.apply(null, ['$'].concat(shape.names, ['"use strict";\nreturn (' + shape.source + '\n);']));
      return null;
    } catch (e) {
      return { kind: 'syntax', message: e && e.message ? String(e.message) : String(e) };
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Actions the runtime performs itself, with the arguments each reads. Kinds: "node" (a node id of
  // the chapter), "scene", "audio", "character", "number", "text"; a "?" marks an optional one.
  // Every other action name is dispatched to scene scripts as an event of that name.

  var ACTIONS = {
    AwaitClick: { args: [] },
    ClickClear: { args: [] },
    AwaitClickClear: { args: [] },
    Pause: { args: ['number?'] },
    TextSpeed: { args: ['number'] },
    AutoLink: { args: ['node'] },
    LinkOption: { args: ['node', 'text?'] },
    SwitchScene: { args: ['scene', 'number?', 'number?'] },
    Music: { args: ['audio', 'number?'] },
    StopMusic: { args: ['number?'] },
    Ambient: { args: ['audio', 'number?'] },
    StopAmbient: { args: ['number?'] },
    SFX: { args: ['audio'] },
    Voice: { args: ['audio'] },
    SetCharacter: { args: ['character'], kwargs: { variant: 'variant' } },
    UnsetCharacter: { args: ['character'] },
    UnsetCharacterAll: { args: [] },
  };
  var BUILTIN_ACTIONS = Object.keys(ACTIONS);

  function actionSignature(name) {
    if (!Object.prototype.hasOwnProperty.call(ACTIONS, name)) return null;
    var entry = ACTIONS[name];
    var kwargs = {};
    for (var key in entry.kwargs || {}) kwargs[key] = entry.kwargs[key];
    return { args: entry.args.slice(), kwargs: kwargs };
  }

  return {
    Tokenise: lex,
    SplitArgs: splitArgs,
    MatchParen: matchParen,
    CallArguments: callArguments,
    ParseAction: parseAction,
    ParseLogicBlock: parseLogicBlock,
    ExpressionSource: expressionSource,
    IsWhitelisted: isWhitelisted,
    CheckExpression: checkExpression,
    ActionSignature: actionSignature,
    BuiltinActions: BUILTIN_ACTIONS,
  };
})();
