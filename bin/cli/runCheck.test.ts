import { beforeAll, afterAll, describe, expect, test } from 'vitest'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { buildPieces } from '../../editor/src/build/buildPieces'
import { ALL_CASES, caseFiles, type FixtureCase } from '../../editor/src/diagnostics/fixtures/cases'
import { severityOf, type DiagnosticCode } from '../../editor/src/diagnostics/codes'
import { runCli, type CliIo } from './runCli'

// runCli loads each command's code on demand; loading it here keeps that first load out of the
// first test's time.
beforeAll(() => import('./runCheck'), 120_000)

// The diagnostics fixtures again, each written out as a project folder and checked by the command
// line as an author's CI would run it: the same problems at the same places, and the exit status.

const dirs: string[] = []
afterAll(() => {
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true })
})

function writeProject(c: FixtureCase): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-check-'))
  dirs.push(dir)
  for (const [file, text] of Object.entries(caseFiles(c))) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true })
    fs.writeFileSync(path.join(dir, file), text)
  }
  return dir
}

async function check(dir: string, ...options: string[]) {
  const out: string[] = []
  const err: string[] = []
  const io: CliIo = { out: (l) => out.push(l), err: (l) => err.push(l), cwd: dir }
  const status = await runCli(['check', '.', ...options], buildPieces, io)
  return { status, out, err }
}

const codeOf = (e: string) => e.slice(e.lastIndexOf(' ') + 1) as DiagnosticCode

describe('zarvok check, one fixture per rule', () => {
  test.each(ALL_CASES.map((c) => [c.name, c]))('%s', async (_name, c) => {
    const dir = writeProject(c)
    const expectedStatus = c.expect.some((e) => severityOf(codeOf(e)) === 'error') ? 1 : 0

    const text = await check(dir)
    expect(text.status).toBe(expectedStatus)
    // path:line:column: severity code message
    const lines = text.out.map((l) => /^(\S.*?): (error|warning|info) (ZV\d{4}) \S/.exec(l))
    expect(lines.map((m) => m && `${m[1]} ${m[3]}`)).toEqual(c.expect)
    for (const m of lines) expect(m![2]).toBe(severityOf(m![3] as DiagnosticCode))

    const json = await check(dir, '--format', 'json')
    expect(json.status).toBe(expectedStatus)
    const report = JSON.parse(json.out.join('\n')) as { problems: { path: string; node?: string; line: number; column: number; code: string; message: string }[]; errors: number }
    expect(report.problems.map((p) => `${p.path}${p.node !== undefined ? `#${p.node}` : ''}:${p.line}:${p.column} ${p.code}`)).toEqual(
      c.expect.map((e) => e.replace('#script:', ':')),
    )
    expect(report.errors > 0).toBe(expectedStatus === 1)
  })

  test('a folder that is not a project is refused with status 2', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-check-empty-'))
    dirs.push(dir)
    const r = await check(dir)
    expect(r.status).toBe(2)
    expect(r.err[0]).toMatch(/not a Zarvok project/)
  })
})
