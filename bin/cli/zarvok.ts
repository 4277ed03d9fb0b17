// Entry of the bundled command line (build/cli/zarvok.mjs).
import { buildPieces } from '../../editor/src/build/buildPieces'
import { runCli } from './runCli'

process.exitCode = await runCli(process.argv.slice(2), buildPieces)
