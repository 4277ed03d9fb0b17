// Compile time of a generated 2,000-node scene against an empty scene, measured in the same run.
import { performance } from 'node:perf_hooks'
import { sceneBuilder } from '../../editor/src/scenes/compiler/sceneBuilder.ts'
import { generateScene } from '../../editor/src/scenes/testing/generateScene.ts'

function median(values) {
  const s = [...values].sort((a, b) => a - b)
  return s[Math.floor(s.length / 2)]
}

function measure(doc, runs) {
  for (let i = 0; i < 3; i++) sceneBuilder(doc, { sceneName: 'bench' }) // warm-up
  const times = []
  let size = 0
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now()
    size = sceneBuilder(doc, { sceneName: 'bench' }).script.length
    times.push(performance.now() - t0)
  }
  return { ms: median(times), size }
}

const empty = generateScene(0)
const large = generateScene(2000)
const base = measure(empty, 200)
const big = measure(large, 15)
console.log(`scene compile, empty scene:      ${base.ms.toFixed(3)} ms (median of 200), ${base.size} bytes of script`)
console.log(`scene compile, 2,000-node scene: ${big.ms.toFixed(1)} ms (median of 15), ${(big.size / 1024).toFixed(0)} KiB of script`)
console.log(`ratio 2,000 nodes / empty: ${(big.ms / base.ms).toFixed(0)}x; per node: ${((big.ms - base.ms) / 2000 * 1000).toFixed(1)} µs`)
