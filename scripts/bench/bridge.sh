#!/usr/bin/env bash
# Bridge calls per second, and file bytes through the bridge against cp.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec xvfb-run -a -s "-screen 0 1600x1000x24" npx tsx scripts/bench/bridgeThroughput.ts
