// The scene script editor holding a 5,000-line script, in Chromium: completion latency (keystroke to
// the suggestion list shown) and typing latency (keystroke to the next painted frame), against a
// CodeMirror editor with no extensions holding the same text in the same page and run. Keys are real
// key presses; the page stamps each on keydown and watches for the list or the next frame.
import fs from 'node:fs'
import path from 'node:path'
import { repoRoot } from '../../tests/e2e/support/browser'
import { bundleEntry, withBenchPage } from './support/benchPage'

const LINES = Number(process.env.BENCH_LINES) || 5000
const KEYS = Number(process.env.BENCH_KEYS) || 120
const COMPLETIONS = Number(process.env.BENCH_COMPLETIONS) || 30
const dir = path.join(repoRoot, 'build/bench/script-editor-typing')
fs.mkdirSync(dir, { recursive: true })
fs.writeFileSync(
  path.join(dir, 'entry.ts'),
  `import { createScriptEditor } from '${path.join(repoRoot, 'editor/src/scenes/script/scriptEditorView.ts')}'
import { EditorView } from '@codemirror/view'
;(window as any).makeEditors = (text: string) => {
  const root = { id: '__root__', name: 'Scene', type: 'container', props: {}, children: [] }
  const handle = createScriptEditor(document.getElementById('script')!, {
    text,
    onChange: () => {},
    sources: () => ({ root: root as never, script: handle.view.state.doc.toString(), audioFiles: [], storeVariables: ['score'] }),
    describeError: (m: string) => m,
    referenceText: 'Read more',
  })
  const bare = new EditorView({ doc: text, parent: document.getElementById('bare')! })
  return { script: handle.view, bare }
}
`,
)
fs.writeFileSync(
  path.join(dir, 'index.html'),
  `<!doctype html><html><head><meta charset="utf-8"><style>
  body { margin: 0; display: flex; } #script, #bare { width: 640px; height: 760px; overflow: hidden; }
  #script .cm-editor, #bare .cm-editor { height: 100%; }
  </style></head><body><div id="script"></div><div id="bare"></div>
  <script src="bundle/editors.js"></script></body></html>`,
)

/** A plausible scene script: handlers with statements, repeated to the wanted number of lines. */
function scriptText(lines: number): string {
  const block = [
    'onStart() {',
    '  const { dom, vars } = this;',
    '  Store.Set("score", Store.Get("score", 0) + 1);',
    '  if (vars.ready) { dom.title.textContent = "Ready"; }',
    '  AudioManager.PlayMusic("theme", 500);',
    '},',
    '',
  ]
  const out: string[] = []
  let n = 0
  while (out.length < lines) {
    for (const line of block) out.push(line.replace('onStart', `handler${n}`))
    n++
  }
  return out.slice(0, lines).join('\n')
}

// Page side: every keydown is stamped, and the time to the frame after it (and, when asked, to the
// completion list appearing) is recorded in the page, so that no round trip to the browser counts.
const PAGE_HELPERS = `
window.frameTimes = []; window.listTimes = []; window.watchList = false;
document.addEventListener('keydown', () => {
  const t0 = performance.now();
  requestAnimationFrame(() => setTimeout(() => window.frameTimes.push(performance.now() - t0), 0));
  if (!window.watchList) return;
  window.watchList = false;
  const shown = () => !!document.querySelector('#script .cm-tooltip-autocomplete li');
  const observer = new MutationObserver(() => {
    if (shown()) { observer.disconnect(); window.listTimes.push(performance.now() - t0); }
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
}, true);
`

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b)
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))]!
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1]! }
}
const fmt = (r: { median: number; p95: number; max: number }) => `median ${r.median.toFixed(1)} ms, p95 ${r.p95.toFixed(1)} ms, max ${r.max.toFixed(1)} ms`

async function main() {
  await bundleEntry(dir, 'ScriptEditorBench', 'editors.js')
  await withBenchPage(dir, { width: 1300, height: 800 }, async (page) => {
    await page.evaluate(PAGE_HELPERS)
    await page.evaluate(`window.editors = makeEditors(${JSON.stringify(scriptText(LINES))})`)

    // Put the cursor at the end of the middle line of an editor, on a fresh line.
    async function place(which: 'script' | 'bare') {
      await page.evaluate(`(() => {
        const view = window.editors.${which};
        const line = view.state.doc.line(Math.floor(view.state.doc.lines / 2));
        view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
        view.focus();
      })()`)
      await page.keyboard.press('Enter')
    }

    async function typing(which: 'script' | 'bare'): Promise<number[]> {
      await place(which)
      await page.evaluate('window.frameTimes = []')
      const word = 'let total = Math.max(score, 10);'
      for (let i = 0; i < KEYS; i++) {
        await page.keyboard.type(word[i % word.length]!)
        // The list may open while typing in the script editor: that is part of what typing costs there.
        await page.waitForFunction(`window.frameTimes.length >= ${i + 1}`)
      }
      await page.keyboard.press('Escape')
      return (await page.evaluate('window.frameTimes')) as number[]
    }

    async function completion(): Promise<number[]> {
      await place('script')
      await page.evaluate('window.listTimes = []')
      for (let i = 0; i < COMPLETIONS; i++) {
        await page.keyboard.type('Math.r')
        await page.keyboard.press('Escape')
        await page.waitForFunction("!document.querySelector('#script .cm-tooltip-autocomplete')")
        await page.evaluate('window.watchList = true')
        await page.keyboard.type('o')
        await page.waitForFunction(`window.listTimes.length >= ${i + 1}`)
        await page.keyboard.press('Escape')
        for (let k = 0; k < 'Math.ro'.length; k++) await page.keyboard.press('Backspace')
      }
      return (await page.evaluate('window.listTimes')) as number[]
    }

    const bareTyping = stats(await typing('bare'))
    const scriptTyping = stats(await typing('script'))
    const list = stats(await completion())
    console.log(`script of ${LINES} lines, ${KEYS} keystrokes per editor, ${COMPLETIONS} completion requests`)
    console.log(`typing, keystroke to next frame - scene script editor: ${fmt(scriptTyping)}`)
    console.log(`typing, keystroke to next frame - CodeMirror without extensions: ${fmt(bareTyping)}`)
    console.log(`ratio (script editor / bare, median): ${(scriptTyping.median / bareTyping.median).toFixed(2)}x`)
    console.log(`completion, keystroke to list shown ("Math.ro") - scene script editor: ${fmt(list)}`)
    console.log(`ratio (completion / bare keystroke to frame, median): ${(list.median / bareTyping.median).toFixed(2)}x`)
    // The list waits for CodeMirror's typing activation delay (100 ms unless configured) before it asks for options.
    console.log(`completion beyond CodeMirror's 100 ms typing activation delay, median: ${(list.median - 100).toFixed(1)} ms`)
  })
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
