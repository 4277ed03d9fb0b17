import { afterAll, describe, expect, test } from 'vitest'
import { spawnSync } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import { repoRoot } from '../support/browser'
import { loadCorpus, writeCase } from '../../../bin/cli/brokenProjectCorpus'

// The bundled command an author runs, on one broken file of every kind from the broken-project
// corpus (the whole corpus runs in process in bin/cli/brokenProjects.test.ts): exit status 1, the
// file's path and what is wrong on standard error, no archive.

const zarvok = path.join(repoRoot, 'bin', 'zarvok')
const SAMPLE = new Set([
  'project.json: null',
  'file-metas.json: a list',
  'styles.json: an object',
  'variables.json: a string',
  'chapter: invalid JSON',
  'character: a number',
  'scene: a null child',
  'scene: a null animation clip',
  '3D scene: root is a list',
  'credits: empty',
  'scene script: not UTF-8',
  'file-metas.json: the older list form builds',
])

const dirs: string[] = []
afterAll(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
})

describe('bin/zarvok build of a broken project', () => {
  const cases = loadCorpus().filter((c) => SAMPLE.has(c.name))
  test('the sample names cases of the corpus', () => expect(cases.map((c) => c.name).sort()).toEqual([...SAMPLE].sort()))

  test.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const dir = writeCase(c)
    dirs.push(dir)
    // --force: what is tested here is how the build itself meets each broken file, not the check before it
    const archive = path.join(dir, 'game.zip')
    const run = spawnSync(zarvok, ['build', dir, '--dev', '--force', '--out', archive], { encoding: 'utf8' })
    const failures = run.stderr.split('\n').filter((l) => l.includes('✗'))
    expect(run.status, run.stderr).toBe(c.exit)
    if (c.exit === 1) {
      expect(failures.some((l) => l.includes(c.message!)), failures.join('\n')).toBe(true)
      expect(fs.existsSync(archive)).toBe(false)
    } else {
      expect(failures).toEqual([])
      expect(fs.existsSync(archive)).toBe(true)
    }
  })
})
