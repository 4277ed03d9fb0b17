// Entry of the bundled command line (build/cli/zarvok.mjs and the chunks beside it). The build's
// pieces are loaded only when the command is a build.
import { runCli } from './runCli'

process.exitCode = await runCli(process.argv.slice(2), async () => (await import('../../editor/src/build/buildPieces')).buildPieces)
