// `bin/zarvok check` of a generated project of 2,000 chapter nodes and 50 scenes, against the floor:
// tokenising the same node texts with the game's tokenizer alone, measured in the same run. The
// command is timed whole, as an author's CI runs it: node start, bundle load, reading the folder,
// the check and the JSON output; a run of `--help` shows what node start and bundle load cost alone.
// The command also reports, in process, when it started checking and how long reading the folder and
// the check itself took (ZARVOK_CHECK_TIMES), so that start-up and checking can be told apart.
import { spawnSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { performance } from 'node:perf_hooks'
import { fileURLToPath } from 'node:url'
import { composeDoravizo, DORAVIZO_PARTS } from '../../editor/src/narrative/doravizoScript'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const NODES = 2000
const CHAPTERS = 20
const SCENES = 50

function passage(k: number, ids: string[]): string {
  const next = ids[(k + 1) % ids.length]
  const other = ids[(k * 7 + 3) % ids.length]
  return [
    `The rain had not stopped for ${k} days, and <i>Elara</i> was tired of it. /* mood */`,
    `[SetCharacter(elara, variant=smiling)] "We leave at dawn," she said, {print($name, "stranger")}. [Pause(0.5)]`,
    `{if ($gold > ${k % 20})\nShe counted the coins: {print($gold)}.\n} else {She had nothing.}`,
    `{set($gold, $gold + 1)} [Music(theme, 2)] <b>Choose.</b>`,
    `[LinkOption(${next}, Go on)] <link ${other}>Look back</link>`,
  ].join('\n')
}

function generate(): Record<string, string> {
  const files: Record<string, string> = {
    'project.json': JSON.stringify({ name: 'Bench' }),
    'variables.json': JSON.stringify({ gold: 10, name: 'Ada' }),
    'styles.json': JSON.stringify([{ key: 'base', css: [] }, { key: 'b', css: [] }, { key: 'i', css: [] }]),
    'assets/audio/theme.mp3': 'ID3',
    'assets/characters/elara.zvch': JSON.stringify({ key: 'elara', name: 'Elara', variants: { smiling: {} } }),
  }
  const perChapter = NODES / CHAPTERS
  for (let c = 0; c < CHAPTERS; c++) {
    const ids = Array.from({ length: perChapter }, (_, k) => (k === 0 ? 'start' : `node_${k}`))
    const nodes = ids.map((id, k) => ({ id, x: k * 10, y: 0, isStartNode: k === 0, content: passage(k, ids), brokenLinks: [], connections: [] }))
    files[`assets/chapters/chapter_${c}.zvcp`] = JSON.stringify({ name: `Chapter ${c}`, description: '', nodes, id: '', tags: [] }, null, 2)
  }
  for (let s = 0; s < SCENES; s++) {
    const children = Array.from({ length: 20 }, (_, k) => ({
      name: `Button ${k}`,
      id: `but-${s}-${k}`,
      type: 'button',
      props: { events: [{ event: 'click', handler: k % 2 ? 'onPlay' : 'onStart' }] },
      children: [],
    }))
    const script = [
      'onStart() {',
      "  Doravizo.Register('Shake', () => {})",
      `  Doravizo.StartRevealChapterByID('chapter_${s % CHAPTERS}')`,
      '},',
      'onPlay() {',
      "  SceneManager.SwitchScene('scene_0')",
      '},',
      ...Array.from({ length: 40 }, (_, k) => `helper${k}(a, b) {\n  return a + b * ${k}\n},`),
    ].join('\n')
    files[`assets/scenes/scene_${s}.zvsc`] = JSON.stringify(
      { version: 1, name: `Scene ${s}`, description: '', refImage: { path: '' }, root: { name: 'Root', id: '__root__', type: 'container', props: { script, scriptRef: '', music: 'assets/audio/theme.mp3' }, children } },
      null,
      2,
    )
  }
  return files
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
function time(fn: () => void, runs = 5): number {
  fn()
  const ms: number[] = []
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now()
    fn()
    ms.push(performance.now() - t0)
  }
  return median(ms)
}

const files = generate()
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-check-'))
for (const [file, text] of Object.entries(files)) {
  fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true })
  fs.writeFileSync(path.join(dir, file), text)
}

// the floor: the game's own tokenizer over every node's text
const source = composeDoravizo(...(DORAVIZO_PARTS.map((p) => fs.readFileSync(path.join(repoRoot, 'build-templates', p), 'utf8')) as [string, string]))
const quiet = () => {}
const Doravizo = new Function('log', 'logWarning', 'logError', `${source}\nreturn Doravizo;`)(quiet, quiet, quiet) as { Tokenise(s: string): unknown[] }
const texts = Object.entries(files)
  .filter(([p]) => p.endsWith('.zvcp'))
  .flatMap(([, t]) => (JSON.parse(t).nodes as { content: string }[]).map((n) => n.content))
const tokeniseMs = time(() => {
  for (const t of texts) Doravizo.Tokenise(t)
})

let problems = 0
const bundle = path.join(repoRoot, 'build/cli/zarvok.mjs')
if (!fs.existsSync(bundle)) throw new Error(`no ${bundle}: run make editor first`)
const TIMES = /times: started ([\d.]+) ms, read ([\d.]+) ms, checked ([\d.]+) ms/
const command = (args: string[]) => {
  const runs: number[] = []
  const inProcess: { started: number; read: number; checked: number }[] = []
  let out = ''
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now()
    const r = spawnSync(process.execPath, [bundle, ...args], { encoding: 'utf8', env: { ...process.env, ZARVOK_HOME: repoRoot, ZARVOK_CHECK_TIMES: '1' }, maxBuffer: 1 << 28 })
    runs.push(performance.now() - t0)
    if (r.status === 2 || r.error) throw new Error(`zarvok ${args[0]} failed: ${r.stderr}`)
    out = r.stdout
    const m = TIMES.exec(r.stderr)
    if (m) inProcess.push({ started: Number(m[1]), read: Number(m[2]), checked: Number(m[3]) })
  }
  const mid = (pick: (t: (typeof inProcess)[number]) => number) => (inProcess.length ? median(inProcess.map(pick)) : NaN)
  return { ms: median(runs), out, started: mid((t) => t.started), read: mid((t) => t.read), checked: mid((t) => t.checked) }
}
const startMs = command(['--help']).ms
const check = command(['check', dir, '--format', 'json'])
problems = (JSON.parse(check.out) as { problems: unknown[] }).problems.length
if (!process.env.KEEP_BENCH_PROJECT) fs.rmSync(dir, { recursive: true, force: true })
else console.log(dir)

const kb = texts.reduce((n, t) => n + t.length, 0) / 1024
console.log(`project: ${NODES} nodes in ${CHAPTERS} chapters (${kb.toFixed(0)} KB of markup), ${SCENES} scenes; ${problems} problems found`)
console.log(`Tokenise alone (floor):           ${tokeniseMs.toFixed(1)} ms`)
console.log(`bin/zarvok --help (start only):    ${startMs.toFixed(1)} ms`)
console.log(`bin/zarvok check, whole command:   ${check.ms.toFixed(1)} ms`)
console.log(`  in process: checking began at     ${check.started.toFixed(1)} ms (node start and loading the check)`)
console.log(`  in process: reading the folder    ${check.read.toFixed(1)} ms`)
console.log(`  in process: the check itself      ${check.checked.toFixed(1)} ms`)
console.log(`ratio (check itself / Tokenise):    ${(check.checked / tokeniseMs).toFixed(2)}x`)
console.log(`load while measuring (1, 5, 15 min): ${os.loadavg().map((l) => l.toFixed(2)).join(', ')} on ${os.availableParallelism()} cores`)
