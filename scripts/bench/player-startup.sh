#!/usr/bin/env bash
# The player shell with the Basic Template game: start to first paint against a bare WebKitGTK
# window, its size on disk and the resident memory of the running game.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec xvfb-run -a -s "-screen 0 1600x1000x24" npx tsx scripts/bench/playerStartup.ts
