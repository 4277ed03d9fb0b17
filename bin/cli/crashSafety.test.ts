// A write through the command line's file backend that is killed at any moment leaves the old or
// the new file, never a torn or empty one. The real write path runs in a child process that rewrites
// project.json in a loop; the test kills it with SIGKILL after a random delay, many times over.
import { afterAll, beforeAll, expect, test } from 'vitest'
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { buildSync } from 'esbuild'

// Starting node is most of each round; a few writers run side by side to keep the test short.
const KILLS = 80
const SIDE_BY_SIDE = 4
const here = path.dirname(fileURLToPath(import.meta.url))
let work: string
let child: string

beforeAll(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-crash-cli-'))
  child = path.join(work, 'crashWriter.mjs')
  // One bundle, so that each start of the child costs no more than starting node.
  buildSync({
    entryPoints: [path.join(here, 'crashWriter.ts')],
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: 'node20',
    outfile: child,
    alias: { '@': path.join(here, '../../editor/src') },
    logLevel: 'error',
  })
})
afterAll(() => fs.rmSync(work, { recursive: true, force: true }))

/** A project.json of some size, so that a write takes long enough to be cut in the middle. */
function projectJson(label: string): string {
  const record: Record<string, unknown> = { name: label, id: label.slice(0, 8) }
  for (let i = 0; i < 4000; i++) record[`custom.${label}.${i}`] = `${label} value ${i} `.repeat(4)
  return JSON.stringify(record, null, 2)
}

function runAndKill(args: string[], delayMs: number): Promise<void> {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [child, ...args], { stdio: ['ignore', 'pipe', 'pipe'] })
    let stderr = ''
    let killed = false
    p.stderr.on('data', (d) => (stderr += d))
    p.stdout.once('data', () =>
      setTimeout(() => {
        killed = true
        p.kill('SIGKILL')
      }, delayMs),
    )
    p.on('exit', (code, signal) => {
      if (killed && signal === 'SIGKILL') resolve()
      else reject(new Error(`the writer ended by itself (${code ?? signal}): ${stderr}`))
    })
  })
}

test(`killed ${KILLS} times while rewriting project.json, the file is always the old or the new one`, async () => {
  const [first, second] = [projectJson('first-version'), projectJson('second-version')]
  fs.writeFileSync(path.join(work, 'first.json'), first)
  fs.writeFileSync(path.join(work, 'second.json'), second)
  const seen = { first: 0, second: 0 }
  let kills = 0
  const failures: string[] = []

  async function writer(n: number): Promise<void> {
    const project = path.join(work, `project-${n}`)
    fs.mkdirSync(project)
    fs.writeFileSync(path.join(project, 'project.json'), first)
    while (kills < KILLS) {
      kills++
      // Each writer starts with the other version than the last, so one whole write is enough to
      // change the file, however slow the machine is at the moment.
      const versions = [path.join(work, 'first.json'), path.join(work, 'second.json')]
      if (kills % 2) versions.reverse()
      await runAndKill([project, 'project.json', ...versions], Math.random() * 25)
      const text = fs.readFileSync(path.join(project, 'project.json'), 'utf8')
      try {
        JSON.parse(text)
      } catch {
        failures.push(`writer ${n}: project.json does not parse (${text.length} characters)`)
        continue
      }
      if (text === first) seen.first++
      else if (text === second) seen.second++
      else failures.push(`writer ${n}: project.json is neither version (${text.length} characters)`)
    }
    // Nothing but the file and the temporary files of cut writes (swept on the next open) is left.
    for (const name of fs.readdirSync(project)) {
      if (name !== 'project.json' && !/^\.project\.json\.[0-9a-f]{8}\.zarvok-tmp$/.test(name)) failures.push(`writer ${n}: stray file ${name}`)
    }
  }

  await Promise.all(Array.from({ length: SIDE_BY_SIDE }, (_, n) => writer(n)))
  expect(failures).toEqual([])
  expect(kills).toBeGreaterThanOrEqual(KILLS)
  // Both versions were caught, so kills landed after writes of either kind.
  expect(seen.first).toBeGreaterThan(0)
  expect(seen.second).toBeGreaterThan(0)
  // Eighty starts of node take most of a minute on a loaded two-core machine.
}, 180_000)
