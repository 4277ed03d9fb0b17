#!/usr/bin/env bash
# Runs every benchmark in scripts/bench/ (one *.sh each). Each prints its figures and the ratio
# against a baseline it measures in the same run; nothing here asserts a time.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
for bench in scripts/bench/*.sh; do
  name=$(basename "$bench" .sh)
  echo "=== $name"
  if ! "$bench"; then failed+=("$name"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that could not run: ${failed[*]}"
  exit 1
fi
