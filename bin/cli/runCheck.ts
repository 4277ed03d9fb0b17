// `zarvok check`: the project's problems, as the editor's diagnostics find them, one line each or as
// JSON, with an exit status an author's CI can act on. `zarvok build` runs the same check first.
import path from 'node:path'
import { performance } from 'node:perf_hooks'
import { checkProject } from '../../editor/src/diagnostics/checkProject'
import { loadProjectSnapshot } from '../../editor/src/diagnostics/snapshot'
import { englishLine as diagnosticLine, englishMessage as diagnosticMessage } from '../../editor/src/diagnostics/englishText'
import type { Diagnostic } from '../../editor/src/diagnostics/codes'
import type { CheckCommand } from './cliArgs'
import { NodeProjectBackend } from './nodeProjectBackend'
import type { CliIo } from './runCli'

function counts(found: Diagnostic[]) {
  const n = { errors: 0, warnings: 0, infos: 0 }
  for (const d of found) {
    if (d.severity === 'error') n.errors++
    else if (d.severity === 'warning') n.warnings++
    else n.infos++
  }
  return n
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`

export async function runCheck(args: CheckCommand, io: CliIo): Promise<number> {
  const backend = new NodeProjectBackend()
  if (!(await backend.openProject(path.resolve(io.cwd, args.folder)))) {
    io.err(`zarvok: "${args.folder}" is not a folder`)
    return 2
  }
  if ((await backend.stat(['project.json']))?.kind !== 'file') {
    io.err(`zarvok: "${args.folder}" is not a Zarvok project (no project.json)`)
    return 2
  }
  const begun = performance.now()
  const snapshot = await loadProjectSnapshot(backend)
  const read = performance.now()
  const found = checkProject(snapshot)
  if (process.env.ZARVOK_CHECK_TIMES) {
    // for the benchmark: where the whole command's time goes (node's clock starts with the process)
    const ms = (t: number) => t.toFixed(1)
    io.err(`times: started ${ms(begun)} ms, read ${ms(read - begun)} ms, checked ${ms(performance.now() - read)} ms`)
  }
  const n = counts(found)
  if (args.format === 'json') {
    const problems = found.map((d) => ({
      path: d.path,
      ...(d.nodeId !== undefined ? { node: d.nodeId } : {}),
      ...(d.inScript ? { inScript: true } : {}),
      line: d.line,
      column: d.column,
      severity: d.severity,
      code: d.code,
      message: diagnosticMessage(d),
    }))
    io.out(JSON.stringify({ problems, ...n }, null, 2))
  } else {
    for (const d of found) io.out(diagnosticLine(d))
    io.err(`${plural(n.errors, 'error')}, ${plural(n.warnings, 'warning')}, ${n.infos} info`)
  }
  return n.errors > 0 ? 1 : 0
}

/** Lists errors and warnings; false when there are errors and the build is not forced. */
export async function checkBeforeBuild(backend: NodeProjectBackend, force: boolean, io: CliIo): Promise<boolean> {
  const found = checkProject(await loadProjectSnapshot(backend)).filter((d) => d.severity !== 'info')
  // warnings first, so that the errors that stop the build are the last thing on screen
  const ordered = [...found.filter((d) => d.severity === 'warning'), ...found.filter((d) => d.severity === 'error')]
  for (const d of ordered) io.err(diagnosticLine(d))
  const errors = found.length - found.filter((d) => d.severity === 'warning').length
  if (errors === 0) return true
  if (force) {
    io.err(`zarvok: building despite ${plural(errors, 'error')} (--force)`)
    return true
  }
  io.err(`zarvok: ${plural(errors, 'error')} found; not building (use --force to build anyway)`)
  return false
}
