#!/usr/bin/env bash
# Runs every benchmark under scripts/bench/: shell scripts with bash, .mjs and .ts files with node
# (TypeScript imports allowed). Each prints its own figures and the ratio to a baseline measured in
# the same run.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
shopt -s nullglob
for bench in scripts/bench/*.sh scripts/bench/*.mjs scripts/bench/*.ts; do
  echo "=== $bench"
  case "$bench" in
    *.sh) bash "$bench" || status=1 ;;
    *.mjs | *.ts) TSX_TSCONFIG_PATH=editor/tsconfig.json node --import tsx "$bench" || status=1 ;;
  esac
done
exit $status
