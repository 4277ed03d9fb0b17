// The story preview revealing a 20,000-character node at the fastest speed (0 ms per character) in
// Chromium: time per character and frames dropped, against the game's reveal engine on the same
// text in the same page and run. The preview engine is bundled from the editor's own sources.
import fs from 'node:fs'
import path from 'node:path'
import { repoRoot } from '../../tests/e2e/support/browser'
import { bundleEntry, withBenchPage } from './support/benchPage'
import { composeDoravizo, DORAVIZO_PARTS } from '../../editor/src/narrative/doravizoScript'

const CHARACTERS = Number(process.env.BENCH_CHARACTERS) || 20_000
const dir = path.join(repoRoot, 'build/bench/story-preview-reveal')
fs.mkdirSync(dir, { recursive: true })
fs.writeFileSync(
  path.join(dir, 'entry.ts'),
  `import { PreviewPlayer } from '${path.join(repoRoot, 'editor/src/narrative/storyPreview/previewPlayer.ts')}'\n(window as any).PreviewPlayer = PreviewPlayer\n`,
)
fs.writeFileSync(
  path.join(dir, 'doravizo.js'),
  composeDoravizo(...(DORAVIZO_PARTS.map((p) => fs.readFileSync(path.join(repoRoot, 'build-templates', p), 'utf8')) as [string, string])),
)
fs.copyFileSync(path.join(repoRoot, 'scripts/bench/support/revealPage.js'), path.join(dir, 'revealPage.js'))
fs.writeFileSync(
  path.join(dir, 'index.html'),
  `<!doctype html><html><head><meta charset="utf-8"><style>
  .box { width: 900px; white-space: pre-wrap; font: 16px sans-serif; }
  </style></head><body><div><div id="game" class="box"></div></div><div id="preview" class="box"></div>
  <script>var Store = { Get: function () {}, Set: function () {} }; function log() {} function logWarning() {} function logError() {}</script>
  <script src="doravizo.js"></script><script src="bundle/preview.js"></script><script src="revealPage.js"></script><script src="bench.js"></script></body></html>`,
)
fs.writeFileSync(
  path.join(dir, 'bench.js'),
  `async function runBench(count) {
  var text = benchText(count);

  function measure(work) {
    return measureFrames(work, text.length);
  }

  var gameBox = document.getElementById('game');
  var previewBox = document.getElementById('preview');
  Doravizo.Init(gameBox, { speed: 0 });
  var complete = true;
  function game() {
    return measure(async function () {
      var ctrl = await Doravizo.StartRevealChapter({ nodes: [{ id: 'n', isStartNode: true, content: text }] });
      await ctrl.promise;
      complete = complete && gameBox.textContent === text;
    });
  }
  function preview() {
    return measure(function () {
      return new Promise(function (resolve) {
        previewBox.textContent = '';
        var player = new PreviewPlayer(previewBox, { playNode: function () {}, baseDelay: function () { return 0; } }, {});
        player.start(text, 'forward');
        (function check() {
          if (player.view.state === 'notPlaying') {
            complete = complete && previewBox.textContent === text;
            player.dispose();
            resolve();
          } else setTimeout(check, 20);
        })();
      });
    });
  }
  var games = [], previews = [];
  for (var round = 0; round < 3; round++) {
    games.push(await game());
    previews.push(await preview());
  }
  function median(runs) { return runs.slice().sort(function (a, b) { return a.ms - b.ms; })[1]; }
  return { game: median(games), preview: median(previews), complete: complete };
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
  await bundleEntry(dir, 'PreviewBench', 'preview.js')
  await withBenchPage(dir, { width: 1280, height: 800 }, async (page) => {
    const results = (await page.evaluate(`runBench(${CHARACTERS})`)) as { game: Run; preview: Run; complete: boolean }
    const line = (label: string, r: Run) =>
      `${label}: ${(r.ms / 1000).toFixed(2)} s, ${((r.ms * 1000) / r.chars).toFixed(1)} µs per character, ` +
      `${r.frames} frames painted, ${r.longFrames} frames dropped`
    console.log(`node of ${CHARACTERS} characters at the fastest speed (median of 3 runs each), text complete: ${results.complete}`)
    console.log(line('story preview', results.preview))
    console.log(line("game's reveal engine", results.game))
    console.log(`ratio (preview / game, time per character): ${(results.preview.ms / results.game.ms).toFixed(2)}x`)
    if (!results.complete) process.exitCode = 1
  })
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
