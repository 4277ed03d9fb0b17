#!/usr/bin/env bash
# Runs every benchmark in scripts/bench/ (each prints its figures and its ratio against a baseline
# measured in the same run); the exit status is non-zero when any of them failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=0
for bench in scripts/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "=== $bench"
  if ! "$bench"; then echo "=== $bench FAILED"; failed=1; fi
done
exit $failed
