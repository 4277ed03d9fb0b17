// The command line's entry. Each command loads only its own code: `check` runs in CI on every push
// and should not pay for loading the build pipeline, the scene compiler and the minifier.
// `zarvok build` is in runBuild, `check` in runCheck, `import` and `pack` in runTransfer.
import type { BuildPieces, BuildServices } from '../../editor/src/build/buildServices'
import { parseArgs, USAGE } from './cliArgs'

export interface CliIo {
  out(line: string): void
  err(line: string): void
  cwd: string
}

const consoleIo: CliIo = {
  out: (l) => process.stdout.write(`${l}\n`),
  err: (l) => process.stderr.write(`${l}\n`),
  cwd: process.cwd(),
}

export type CliPieces = BuildPieces & Partial<BuildServices>

/** `pieces` may also replace the file sources (tests do); a function gives them only when a build needs them. */
export async function runCli(
  argv: string[],
  pieces: CliPieces | (() => Promise<CliPieces>),
  io: CliIo = consoleIo,
): Promise<number> {
  const args = parseArgs(argv)
  if (args.command === 'help') {
    io.out(USAGE)
    return 0
  }
  if (args.command === 'error') {
    io.err(`zarvok: ${args.message}`)
    io.err(USAGE)
    return 2
  }
  if (args.command === 'import') return (await import('./runTransfer')).runImport(args, io)
  if (args.command === 'pack') return (await import('./runTransfer')).runPack(args, io)
  if (args.command === 'check') return (await import('./runCheck')).runCheck(args, io)
  const [{ runBuild }, given] = await Promise.all([import('./runBuild'), typeof pieces === 'function' ? pieces() : pieces])
  return runBuild(args, given, io)
}
