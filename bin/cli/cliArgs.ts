// The command line's grammar: `zarvok build <project folder> [options]`.

export interface BuildCommand {
  command: 'build'
  folder: string
  target: string
  out?: string
  dev: boolean
  startScene?: string
}

export type ParsedArgs = BuildCommand | { command: 'help' } | { command: 'error'; message: string }

export const USAGE = `Usage: zarvok build <project folder> [options]

Builds the project into a game archive, as the editor's Build panel does.

Options:
  --target ID         html-basic (default), standalone-mac, standalone-windows or standalone-linux
  --out FILE          where to write the archive (default: "<project name>_build.zip" here)
  --dev               a dev build: no minification, splash screens left out
  --start-scene NAME  start from this scene (a scene file base name) instead of the project's
  -h, --help          show this text`

export function parseArgs(argv: string[]): ParsedArgs {
  if (argv.length === 0 || argv.includes('-h') || argv.includes('--help')) return { command: 'help' }
  const [command, ...rest] = argv
  if (command !== 'build') return { command: 'error', message: `Unknown command "${command}"` }
  const parsed: BuildCommand = { command: 'build', folder: '', target: 'html-basic', dev: false }
  for (let i = 0; i < rest.length; i++) {
    const arg = rest[i]
    const value = (): string | null => {
      const eq = arg.indexOf('=')
      if (eq > 0) return arg.slice(eq + 1)
      const next = rest[i + 1]
      if (next === undefined || next.startsWith('--')) return null
      i++
      return next
    }
    const name = arg.includes('=') ? arg.slice(0, arg.indexOf('=')) : arg
    if (name === '--dev') parsed.dev = true
    else if (name === '--target' || name === '--out' || name === '--start-scene') {
      const v = value()
      if (v === null || v === '') return { command: 'error', message: `${name} needs a value` }
      if (name === '--target') parsed.target = v
      else if (name === '--out') parsed.out = v
      else parsed.startScene = v
    } else if (arg.startsWith('-')) return { command: 'error', message: `Unknown option "${arg}"` }
    else if (parsed.folder === '') parsed.folder = arg
    else return { command: 'error', message: `Unexpected argument "${arg}"` }
  }
  if (parsed.folder === '') return { command: 'error', message: 'No project folder given' }
  return parsed
}
