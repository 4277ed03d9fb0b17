#!/usr/bin/env bash
# Runs every benchmark under scripts/bench/ in name order. Each prints its own figures and a ratio
# against a baseline measured in the same run. The exit status is non-zero when any failed to run.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
for bench in scripts/bench/*; do
  [ -f "$bench" ] || continue
  case "$bench" in
    *.mjs | *.js) runner=(node "$bench") ;;
    *.ts) runner=(npx tsx "$bench") ;;
    *.sh) runner=(bash "$bench") ;;
    *) [ -x "$bench" ] && runner=("$bench") || continue ;;
  esac
  echo "=== $(basename "$bench")"
  if ! "${runner[@]}"; then failed+=("$(basename "$bench")"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
