#!/usr/bin/env bash
# Play in the desktop editor to the game's first scene, against showing the built game through the
# host's preview path directly (see playToFirstScene/playOnDesktop.ts).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec xvfb-run -a -s "-screen 0 1600x1000x24" npx tsx scripts/bench/playToFirstScene/playOnDesktop.ts
