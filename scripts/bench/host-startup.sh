#!/usr/bin/env bash
# Desktop host start to the editor's first painted frame, against a bare WebKitGTK window.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec xvfb-run -a -s "-screen 0 1600x1000x24" npx tsx scripts/bench/hostStartup.ts
