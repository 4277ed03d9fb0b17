// Tokenise + ProcessLogic of a 1 MB chapter node body, against a plain split of the same text on
// whitespace (the least any reading of the text must do), measured in the same run.
import fs from 'node:fs'
import { performance } from 'node:perf_hooks'

// The game's doravizo.js is its language and its runtime joined in one closure; so here.
const part = (name) => fs.readFileSync(new URL(`../../build-templates/${name}`, import.meta.url), 'utf8')
const source = `${part('doravizoLanguage.js')}\n${part('doravizoRuntime.js')}`
const vars = { name: 'Ada', gold: 12, seen: true, items: ['key', 'map', 'lamp'] }
const Store = {
  Get: (k, d) => (k in vars ? vars[k] : (vars[k] = d)),
  Set: (k, v) => void (vars[k] = v),
}
const quiet = () => {}
const Doravizo = new Function('Store', 'log', 'logWarning', 'logError', `${source}\nreturn Doravizo;`)(Store, quiet, quiet, quiet)

// A passage the way authors write them: prose with styles, actions, comments and a few logic blocks.
const PASSAGE = [
  'The rain had not stopped for three days, and <i>Elara</i> was tired of it.',
  '[SetVariant(elara, tired)] /* mood change */',
  '"We leave at dawn," she said, {print($name, "stranger")}. [Pause(0.5)]',
  '{if ($gold > 10)',
  'You count your coins: <b>{$gold}</b> of them.',
  'else',
  'Your purse is light.}',
  'She looked at the map and the lamp. [AwaitClick()]`',
  '{for ($i in range(0, 2))',
  'Step {$i}. }',
  '[LinkOption(leave_now, Leave now)] [LinkOption(wait, "Wait, listen")] <link cellar>the cellar</link>',
  '',
].join('\n')

const TARGET = 1024 * 1024
const text = PASSAGE.repeat(Math.ceil(TARGET / PASSAGE.length)).slice(0, TARGET)

function time(fn, rounds) {
  fn() // warm the JIT and caches
  const samples = []
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now()
    fn()
    samples.push(performance.now() - t0)
  }
  samples.sort((a, b) => a - b)
  return samples[Math.floor(samples.length / 2)]
}

let tokens = 0
const doravizoMs = time(() => {
  const out = Doravizo.ProcessLogic(Doravizo.Tokenise(text), { value: {} })
  tokens = out.length
}, 7)
let pieces = 0
const splitMs = time(() => {
  pieces = text.split(/(\s+)/).length
}, 7)

const mb = text.length / (1024 * 1024)
console.log(`input: ${(text.length / 1024).toFixed(0)} KiB, ${tokens} tokens after logic; split gives ${pieces} pieces`)
console.log(`Tokenise + ProcessLogic: ${doravizoMs.toFixed(1)} ms (${(mb / (doravizoMs / 1000)).toFixed(1)} MB/s)`)
console.log(`baseline split(/(\\s+)/): ${splitMs.toFixed(1)} ms (${(mb / (splitMs / 1000)).toFixed(1)} MB/s)`)
console.log(`ratio (Doravizo / split): ${(doravizoMs / splitMs).toFixed(2)}x`)
