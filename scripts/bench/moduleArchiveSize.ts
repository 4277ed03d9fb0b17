// Archive size each optional runtime module adds to a game: the same small project (one 3D view,
// one Spine character, their assets) built by the command line with no module, the 3D module, the
// Spine module and both, minified (as games ship) and in dev mode. The baseline is the build with
// neither module, in the same run.
import { execFile } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { promisify } from 'node:util'
import { repoRoot } from '../../tests/e2e/support/browser'
import { scene3dSpineProjectFiles } from '../../tests/e2e/fixtures/scene3dSpineProject'
import { json, writeProjectFolder } from '../../project-templates/source/projectKit'

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-modules-'))
const variants = [
  ['neither', { 'modules.3d': false, 'modules.spine': false }],
  ['3D', { 'modules.3d': true, 'modules.spine': false }],
  ['Spine', { 'modules.3d': false, 'modules.spine': true }],
  ['both', { 'modules.3d': true, 'modules.spine': true }],
] as const

async function archiveSize(modules: Record<string, boolean>, minify: boolean): Promise<number> {
  const files = scene3dSpineProjectFiles()
  const settings = JSON.parse(String(files.get('project.json')))
  files.set('project.json', json({ ...settings, ...modules, 'build.buildType': 'prod', 'build.minify': minify }))
  const dir = path.join(work, 'project')
  writeProjectFolder(dir, files)
  const out = path.join(work, 'game.zip')
  await promisify(execFile)(path.join(repoRoot, 'bin/zarvok'), ['build', dir, '--out', out], { cwd: repoRoot, maxBuffer: 16 << 20 })
  return fs.statSync(out).size
}

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`
try {
  for (const minify of [true, false]) {
    console.log(minify ? 'prod, minified:' : 'prod, not minified:')
    const sizes: Record<string, number> = {}
    for (const [label, modules] of variants) sizes[label] = await archiveSize(modules, minify)
    for (const [label] of variants) {
      const added = sizes[label] - sizes.neither
      console.log(`  ${label.padEnd(8)} ${kb(sizes[label]).padStart(10)}   ${label === 'neither' ? '(baseline)' : `+${kb(added)} (${(sizes[label] / sizes.neither).toFixed(2)}× the baseline)`}`)
    }
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true })
}
