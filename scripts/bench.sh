#!/usr/bin/env bash
# Runs every benchmark under scripts/bench/: shell scripts with bash, .mjs and .ts files with node
# (TypeScript imports allowed). Each prints its own figures and the ratio to a baseline measured in
# the same run; nothing here asserts a time. Arguments, if any, pick the benchmarks whose path
# contains one of them: `scripts/bench.sh play` runs only the Play benchmarks.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
shopt -s nullglob
picked() {
  [ $# -eq 1 ] && return 0
  local bench=$1 word
  shift
  for word in "$@"; do [[ "$bench" == *"$word"* ]] && return 0; done
  return 1
}
for bench in scripts/bench/*.sh scripts/bench/*.mjs scripts/bench/*.ts; do
  picked "$bench" "$@" || continue
  # A script that one of the shell scripts runs (under Xvfb, say) is not run a second time on its own.
  case "$bench" in
    *.mjs | *.ts) grep -qF "$(basename "$bench")" scripts/bench/*.sh && continue ;;
  esac
  echo "=== $bench"
  case "$bench" in
    *.sh) bash "$bench" || failed+=("$bench") ;;
    *.mjs | *.ts) TSX_TSCONFIG_PATH=editor/tsconfig.json node --import tsx "$bench" || failed+=("$bench") ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that could not run: ${failed[*]}"
  exit 1
fi
