// Revealing a 20,000-character node at the fastest speed (0 ms per character) in Chromium: time per
// character and frames dropped, against a bare typewriter in the same page and run that appends one
// character per task to a single text node and does nothing else. (Doravizo places whitespace at
// once, without a task of its own, so it needs fewer tasks than the typewriter for the same text.)
import fs from 'node:fs'
import path from 'node:path'
import { launchChromium, repoRoot } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'
import { composeDoravizo, DORAVIZO_PARTS } from '../../editor/src/narrative/doravizoScript'

const CHARACTERS = 20_000
const dir = path.join(repoRoot, 'build/bench/doravizo-reveal')
fs.mkdirSync(dir, { recursive: true })
fs.writeFileSync(
  path.join(dir, 'doravizo.js'),
  composeDoravizo(...(DORAVIZO_PARTS.map((p) => fs.readFileSync(path.join(repoRoot, 'build-templates', p), 'utf8')) as [string, string])),
)
fs.copyFileSync(path.join(repoRoot, 'scripts/bench/support/revealPage.js'), path.join(dir, 'revealPage.js'))
fs.writeFileSync(
  path.join(dir, 'index.html'),
  `<!doctype html><html><head><meta charset="utf-8"><style>
  #box { width: 900px; white-space: pre-line; font: 16px sans-serif; }
  </style></head><body><div id="stage"><div id="box"></div></div>
  <script>var Store = { Get: function () {}, Set: function () {} }; function log() {} function logWarning() {} function logError() {}</script>
  <script src="doravizo.js"></script><script src="revealPage.js"></script><script src="bench.js"></script></body></html>`,
)
// Plain JavaScript for the page (kept out of this module so no compiler helpers leak into it).
fs.writeFileSync(
  path.join(dir, 'bench.js'),
  `async function runBench(count) {
  var text = benchText(count);

  function measure(work) {
    return measureFrames(work, text.length);
  }

  var box = document.getElementById('box');
  var channel = new MessageChannel();
  var queue = [];
  channel.port1.onmessage = function () { var f = queue.shift(); if (f) f(); };
  function nextTask() { return new Promise(function (r) { queue.push(r); channel.port2.postMessage(null); }); }

  function typewriter() {
    return measure(async function () {
      box.textContent = '';
      var node = document.createTextNode('');
      box.appendChild(node);
      for (var i = 0; i < text.length; i++) {
        node.appendData(text[i]);
        await nextTask();
      }
    });
  }

  Doravizo.Init(box, { speed: 0 });
  var complete = true;
  function reveal() {
    return measure(async function () {
      var ctrl = await Doravizo.StartRevealChapter({ nodes: [{ id: 'n', isStartNode: true, content: text }] });
      await ctrl.promise;
      complete = complete && box.textContent === text;
    });
  }

  // Alternate the two, three runs each, and keep each side's median run.
  var baselines = [], reveals = [];
  for (var round = 0; round < 3; round++) {
    baselines.push(await typewriter());
    reveals.push(await reveal());
  }
  function median(runs) {
    return runs.slice().sort(function (a, b) { return a.ms - b.ms; })[1];
  }
  return { baseline: median(baselines), doravizo: median(reveals), complete: complete };
}
`,
)

interface Run {
  ms: number
  frames: number
  longFrames: number
  chars: number
}

async function main() {
  const server = await serveFolder(dir)
  const browser = await launchChromium()
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await page.goto(server.url)
    const results = (await page.evaluate(`runBench(${CHARACTERS})`)) as { baseline: Run; doravizo: Run; complete: boolean }

    const line = (label: string, r: Run) =>
      `${label}: ${(r.ms / 1000).toFixed(2)} s, ${((r.ms * 1000) / r.chars).toFixed(1)} µs per character, ` +
      `${r.frames} frames painted, ${r.longFrames} frames dropped`
    console.log(`node of ${CHARACTERS} characters at speed 0 (median of 3 runs each), text complete: ${results.complete}`)
    console.log(line('Doravizo reveal', results.doravizo))
    console.log(line('baseline typewriter', results.baseline))
    console.log(`ratio (Doravizo / baseline, time per character): ${(results.doravizo.ms / results.baseline.ms).toFixed(2)}x`)
    if (!results.complete) process.exitCode = 1
  } finally {
    await browser.close()
    await server.close()
  }
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
