import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import type { FileTree } from '../../editor/src/build/testing/buildTestKit'

/** Writes a file tree into a fresh temporary folder and returns the folder. */
export function writeFixture(files: FileTree, prefix = 'zarvok-fixture-'): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix))
  for (const [rel, value] of Object.entries(files)) {
    const target = path.join(dir, ...rel.split('/'))
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.writeFileSync(target, value instanceof Uint8Array || typeof value === 'string' ? value : JSON.stringify(value, null, 2))
  }
  return dir
}
