// The command line's grammar: `zarvok build <project folder> [options]`, `zarvok check <project
// folder> [--format text|json]`, `zarvok import <project folder> <file>…` and `zarvok pack <project
// folder> <folder below assets> [--out file]`.

export interface BuildCommand {
  command: 'build'
  folder: string
  target: string
  out?: string
  dev: boolean
  startScene?: string
  /** Build even when the project check finds errors. */
  force: boolean
}

export interface CheckCommand {
  command: 'check'
  folder: string
  format: 'text' | 'json'
}

export interface ImportCommand {
  command: 'import'
  folder: string
  files: string[]
}

export interface PackCommand {
  command: 'pack'
  folder: string
  packFolder: string
  out?: string
}

export type ParsedArgs = BuildCommand | CheckCommand | ImportCommand | PackCommand | { command: 'help' } | { command: 'error'; message: string }

export const USAGE = `Usage: zarvok build <project folder> [options]
       zarvok check <project folder> [--format text|json]
       zarvok import <project folder> <file>...
       zarvok pack <project folder> <folder below assets> [--out FILE]

build: builds the project into a game archive, as the editor's Build panel does. The project is
  checked first: warnings are listed, and errors stop the build unless --force is given.
check: lists the project's problems, one per line ("path:line:column: severity code message"),
  or as JSON with --format json; exits with 1 when there is an error, 0 otherwise.
import: imports Twine stories (.twee, .tw, .html), Ren'Py scripts (.rpy) as chapters and
  characters, and packs (.zv-pack, .zip) into new folders below assets.
pack: writes a folder below assets as "<folder>.zv-pack" (or FILE), with its credits file.

Build options:
  --target ID         html-basic (default), standalone-mac, standalone-windows or standalone-linux
  --out FILE          where to write the archive (default: "<project name>_build.zip" here)
  --dev               a dev build: no minification, splash screens left out
  --start-scene NAME  start from this scene (a scene file base name) instead of the project's
  --force             build even when the check finds errors
  -h, --help          show this text`

export function parseArgs(argv: string[]): ParsedArgs {
  if (argv.length === 0) return { command: 'error', message: 'No command given' }
  if (argv.includes('-h') || argv.includes('--help')) return { command: 'help' }
  const [command, ...rest] = argv
  if (command === 'import') return parseImport(rest)
  if (command === 'pack') return parsePack(rest)
  if (command === 'check') return parseCheck(rest)
  if (command !== 'build') return { command: 'error', message: `Unknown command "${command}"` }
  const parsed: BuildCommand = { command: 'build', folder: '', target: 'html-basic', dev: false, force: false }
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
    else if (name === '--force') parsed.force = true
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

function parseImport(rest: string[]): ParsedArgs {
  const option = rest.find((a) => a.startsWith('-'))
  if (option) return { command: 'error', message: `Unknown option "${option}"` }
  const [folder, ...files] = rest
  if (!folder) return { command: 'error', message: 'No project folder given' }
  if (files.length === 0) return { command: 'error', message: 'No file to import given' }
  return { command: 'import', folder, files }
}

function parsePack(rest: string[]): ParsedArgs {
  const positional: string[] = []
  let out: string | undefined
  for (let i = 0; i < rest.length; i++) {
    const arg = rest[i]
    if (arg === '--out' || arg.startsWith('--out=')) {
      const value = arg.includes('=') ? arg.slice(arg.indexOf('=') + 1) : rest[++i]
      if (!value || value.startsWith('--')) return { command: 'error', message: '--out needs a value' }
      out = value
    } else if (arg.startsWith('-')) return { command: 'error', message: `Unknown option "${arg}"` }
    else positional.push(arg)
  }
  if (positional.length === 0) return { command: 'error', message: 'No project folder given' }
  if (positional.length === 1) return { command: 'error', message: 'No folder to pack given' }
  if (positional.length > 2) return { command: 'error', message: `Unexpected argument "${positional[2]}"` }
  return { command: 'pack', folder: positional[0], packFolder: positional[1], out }
}

function parseCheck(rest: string[]): ParsedArgs {
  const parsed: CheckCommand = { command: 'check', folder: '', format: 'text' }
  for (let i = 0; i < rest.length; i++) {
    const arg = rest[i]
    if (arg === '--format' || arg.startsWith('--format=')) {
      const value = arg.includes('=') ? arg.slice(arg.indexOf('=') + 1) : rest[++i]
      if (value !== 'text' && value !== 'json') return { command: 'error', message: '--format needs "text" or "json"' }
      parsed.format = value
    } else if (arg.startsWith('-')) return { command: 'error', message: `Unknown option "${arg}"` }
    else if (parsed.folder === '') parsed.folder = arg
    else return { command: 'error', message: `Unexpected argument "${arg}"` }
  }
  if (parsed.folder === '') return { command: 'error', message: 'No project folder given' }
  return parsed
}
