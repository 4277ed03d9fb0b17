import { beforeAll, afterAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import { buildPieces } from '../../editor/src/build/buildPieces'
import { loadCorpus, writeCase } from './brokenProjectCorpus'
import { runCli, type CliIo } from './runCli'

// runCli loads each command's code on demand; loading it here keeps that first load out of the
// first test's time.
beforeAll(() => import('./runBuild'), 120_000)

// Every case of the broken-project corpus through the command line's own entry, with the real
// build pieces (what bin/zarvok runs): a broken file stops the build with exit status 1 and a log
// line naming the file and what is wrong, and no archive is written; the cases that are only
// unusual (older forms, unknown keys) still build. The cases build with --force, so that it is the
// build itself that meets the broken file, not the check that runs before it.

const dirs: string[] = []
afterAll(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
})

describe('zarvok build of a broken project', () => {
  test.each(loadCorpus().map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    const dir = writeCase(c)
    dirs.push(dir)
    const out: string[] = []
    const err: string[] = []
    const io: CliIo = { out: (l) => out.push(l), err: (l) => err.push(l), cwd: dir }
    const archive = path.join(dir, 'game.zip')
    const status = await runCli(['build', '.', '--dev', '--force', '--out', archive], buildPieces, io)
    expect({ status, errors: err.filter((l) => l.includes('✗')) }).toMatchObject({ status: c.exit })
    if (c.exit === 0) {
      expect(err.filter((l) => l.includes('✗'))).toEqual([])
      expect(fs.existsSync(archive)).toBe(true)
    } else {
      const failures = err.filter((l) => l.includes('✗'))
      expect(failures.some((l) => l.includes(c.message!)), failures.join('\n')).toBe(true)
      expect(fs.existsSync(archive)).toBe(false)
    }
  })

  test('the base project builds with no warning at all', async () => {
    const dir = writeCase({ name: 'base', file: 'variables.json', json: { gold: 10 }, exit: 0 })
    dirs.push(dir)
    const err: string[] = []
    const status = await runCli(['build', '.', '--dev', '--out', 'game.zip'], buildPieces, { out: () => {}, err: (l) => err.push(l), cwd: dir })
    // the check lists its warnings first; the build log itself has none
    expect({ status, err }).toEqual({
      status: 0,
      err: [
        'assets/chapters/Tale.zvcp#start:1:8: warning ZV1021 "$name" is printed but never set and not defined: nothing is shown.',
        'assets/chapters/Tale.zvcp:1:1: warning ZV2006 No scene starts this chapter: its key "tale" appears in no scene or scene script.',
      ],
    })
  })

  test('without --force, errors of the check stop the build before it starts', async () => {
    const c = loadCorpus().find((k) => k.name === 'chapter: invalid JSON')!
    const dir = writeCase(c)
    dirs.push(dir)
    const err: string[] = []
    const status = await runCli(['build', '.', '--dev', '--out', 'game.zip'], buildPieces, { out: () => {}, err: (l) => err.push(l), cwd: dir })
    expect(status).toBe(1)
    expect(err.filter((l) => / error ZV\d{4} /.test(l)).map((l) => l.slice(0, l.indexOf(' error'))).length).toBeGreaterThan(0)
    expect(err.at(-1)).toMatch(/^zarvok: 1 error found; not building \(use --force to build anyway\)$/)
    expect(err.some((l) => l.includes('✗'))).toBe(false)
    expect(fs.existsSync(path.join(dir, 'game.zip'))).toBe(false)
  })
})
