#!/usr/bin/env bash
# Runs every suite, even after one fails, and reports each; the exit status is non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
run() {
  local name=$1; shift
  echo "=== $name"
  local t0=$SECONDS
  if "$@"; then echo "=== $name passed ($((SECONDS - t0)) s)"; else echo "=== $name FAILED"; failed+=("$name"); fi
}
run "native (CTest)" bash -c "cd build/native && ctest --output-on-failure -j $(nproc)"
run "editor units (Vitest)" npx vitest run --config editor/vite.config.ts
run "typecheck (vue-tsc)" npx vue-tsc --noEmit -p editor/tsconfig.json
run "browser end to end (Chromium)" npx vitest run --config tests/e2e/vitest.config.ts
if ls tests/e2e/desktop/*.e2e.ts >/dev/null 2>&1; then
  run "desktop end to end (Xvfb)" env E2E_SUITE=desktop xvfb-run -a -s "-screen 0 1600x1000x24" npx vitest run --config tests/e2e/vitest.config.ts
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
