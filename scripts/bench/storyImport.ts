// Import of a 2,000-passage Twee story and of a 5,000-line Ren'Py script: median time of a few runs
// and the process's peak memory, against reading the same text into lines (the least any importer
// must do), measured in the same run.
import { performance } from 'node:perf_hooks'
import { importTwee } from '../../editor/src/narrative/import/twineImport'
import { importRenpy } from '../../editor/src/narrative/import/renpyImport'

function twee(passages: number): string {
  const out = [':: StoryTitle', 'Benchmark Tale', '']
  for (let i = 0; i < passages; i++) {
    out.push(`:: Passage ${i} [tag${i % 7}] {"position":"${(i % 40) * 120},${Math.floor(i / 40) * 90}"}`)
    out.push(`The corridor bends here, room ${i}. Dust lies thick on the floor and something moved in the dark.`)
    out.push(`[[Go on->Passage ${(i + 1) % passages}]] or [[Passage ${(i * 7) % passages}]] or [[back|Passage ${Math.max(0, i - 1)}]]`, '')
  }
  return out.join('\n')
}

function renpy(lines: number): string {
  const out = ['define e = Character("Eileen")', 'define g = Character("Guide")', '']
  let label = 0
  while (out.length < lines) {
    out.push(`label scene_${label}:`, '    scene bg room', `    e "This is line ${out.length}, with a comma, and more."`)
    out.push('    g "Guides talk."', '    $ met = True', '    menu:', `        "Go on, then (quickly)":`, `            jump scene_${label + 1}`)
    out.push('        "Stay":', '            "You stay."', '    play music "audio/theme.ogg"', '')
    label++
  }
  out.push(`label scene_${label}:`, '    return')
  return out.join('\n')
}

function measure(name: string, fn: () => unknown, rounds = 5): void {
  fn() // warm the JIT
  const samples: number[] = []
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now()
    fn()
    samples.push(performance.now() - t0)
  }
  samples.sort((a, b) => a - b)
  const peakMiB = process.resourceUsage().maxRSS / 1024
  console.log(`${name}: ${samples[Math.floor(rounds / 2)].toFixed(1)} ms median of ${rounds}; peak RSS so far ${peakMiB.toFixed(0)} MiB`)
}

const tweeText = twee(2000)
const rpyText = renpy(5000)
console.log(`Twee: ${(tweeText.length / 1024).toFixed(0)} KiB, 2000 passages; Ren'Py: ${(rpyText.length / 1024).toFixed(0)} KiB, ${rpyText.split('\n').length} lines`)
const before = process.memoryUsage().heapUsed
measure('baseline: Twee text into lines', () => tweeText.split(/\r?\n/))
measure('Twee import (2,000 passages)', () => importTwee(tweeText))
const chapter = importTwee(tweeText)
console.log(`  nodes ${chapter.nodes.length}, heap held by one result about ${((process.memoryUsage().heapUsed - before) / 1024 / 1024).toFixed(1)} MiB`)
measure('baseline: Ren\'Py text into lines', () => rpyText.split(/\r?\n/))
measure('Ren\'Py import (5,000 lines)', () => importRenpy(rpyText, 'bench.rpy'))
console.log(`  nodes ${importRenpy(rpyText, 'bench.rpy').chapter.nodes.length}`)
