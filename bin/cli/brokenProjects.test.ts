import { afterAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import { buildPieces } from '../../editor/src/build/buildPieces'
import { loadCorpus, writeCase } from './brokenProjectCorpus'
import { runCli, type CliIo } from './runCli'

// Every case of the broken-project corpus through the command line's own entry, with the real
// build pieces (what bin/zarvok runs): a broken file stops the build with exit status 1 and a log
// line naming the file and what is wrong, and no archive is written; the cases that are only
// unusual (older forms, unknown keys) still build.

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
    const status = await runCli(['build', '.', '--dev', '--out', archive], buildPieces, io)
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
    expect({ status, err }).toEqual({ status: 0, err: [] })
  })
})
