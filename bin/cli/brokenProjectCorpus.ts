// The hostile-input corpus of tests/fixtures/broken-projects: a valid base project and cases that
// each replace one of its files, with what the build must do then.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

export const corpusDir = fileURLToPath(new URL('../../tests/fixtures/broken-projects/', import.meta.url))

export interface BrokenProjectCase {
  name: string
  /** The project path of the file the case replaces. */
  file: string
  content?: string
  json?: unknown
  contentFile?: string
  exit: 0 | 1
  /** For refusals: text the build log must contain. */
  message?: string
}

export function loadCorpus(): BrokenProjectCase[] {
  return JSON.parse(fs.readFileSync(path.join(corpusDir, 'cases.json'), 'utf8')) as BrokenProjectCase[]
}

/** A fresh copy of the base project with the case's file in place; returns its folder. */
export function writeCase(c: BrokenProjectCase): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-broken-'))
  fs.cpSync(path.join(corpusDir, 'base'), dir, { recursive: true })
  const target = path.join(dir, ...c.file.split('/'))
  const bytes =
    c.contentFile !== undefined
      ? fs.readFileSync(path.join(corpusDir, c.contentFile))
      : c.content !== undefined
        ? c.content
        : `${JSON.stringify(c.json, null, 2)}\n`
  fs.writeFileSync(target, bytes)
  return dir
}
