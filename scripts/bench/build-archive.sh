#!/usr/bin/env bash
# `zarvok build` of a generated 300-file project (about 150 MB of pictures and sounds) against
# `zip -6 -r` of the same assets folder, measured in the same run: wall time, peak memory (maximum
# resident set size) and archive size, and the ratios build / zip. When the native tree is built, the
# desktop host's C++ writer (build/native/host/tools/write_archive, the code behind the editor's desktop
# build) writes the same assets folder from a plan of its files, measured the same way.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=build/bench
project=$work/project
node scripts/make-bench-project.mjs "$project"
[ -f build/cli/zarvok.mjs ] || npx vite build --config bin/cli/vite.config.ts
rm -f "$work/game.zip" "$work/assets.zip"

measure() { # command...: prints "wall_seconds cpu_seconds peak_kb"; fails when the command fails
  local t
  t=$(mktemp)
  /usr/bin/time -f '%e %U %S %M' -o "$t" "$@" >/dev/null 2>&1 || { rm -f "$t"; return 1; }
  awk '{ print $1, $2 + $3, $4 }' "$t" | tail -1
  rm -f "$t"
}

read -r zip_s zip_cpu zip_kb < <(measure bash -c "cd '$project' && zip -6 -r -q ../assets.zip assets")
read -r build_s build_cpu build_kb < <(measure bin/zarvok build "$project" --out "$work/game.zip")
[ -f "$work/game.zip" ] || { echo "zarvok build produced no archive"; exit 1; }

zip_bytes=$(stat -c %s "$work/assets.zip")
build_bytes=$(stat -c %s "$work/game.zip")
awk -v zs="$zip_s" -v zc="$zip_cpu" -v zk="$zip_kb" -v zb="$zip_bytes" \
    -v bs="$build_s" -v bc="$build_cpu" -v bk="$build_kb" -v bb="$build_bytes" 'BEGIN {
  printf "zip -6 -r assets:  wall %7.2f s  cpu %7.2f s  peak %7.1f MB  archive %7.1f MB\n", zs, zc, zk / 1024, zb / 1048576
  printf "zarvok build:      wall %7.2f s  cpu %7.2f s  peak %7.1f MB  archive %7.1f MB\n", bs, bc, bk / 1024, bb / 1048576
  printf "ratio build/zip:   wall %.2fx  cpu %.2fx  peak memory %.1fx  archive size %.3fx\n", bs / zs, bc / zc, bk / zk, bb / zb
}'

host_writer=build/native/host/tools/write_archive
if [ -x "$host_writer" ]; then
  # the assets folder as a build plan: a folder entry before its files, in the order zip walks them
  node -e '
    const fs = require("fs"), path = require("path")
    const [root, destination] = process.argv.slice(1)
    const entries = []
    const walk = (rel) => {
      entries.push({ name: rel + "/", mode: 0o40775, folder: true })
      for (const d of fs.readdirSync(path.join(root, rel), { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
        const child = rel + "/" + d.name
        if (d.isDirectory()) walk(child)
        else entries.push({ name: child, mode: 0o100664, file: child })
      }
    }
    walk("assets")
    fs.writeFileSync(path.join(path.dirname(destination), "host-plan.json"),
      JSON.stringify({ root: path.resolve(root), destination: path.resolve(destination), date: Date.now(), entries }))
  ' "$project" "$work/host.zip"
  rm -f "$work/host.zip"
  read -r host_s host_cpu host_kb < <(measure "$host_writer" "$work/host-plan.json")
  host_bytes=$(stat -c %s "$work/host.zip")
  awk -v zs="$zip_s" -v zc="$zip_cpu" -v zk="$zip_kb" -v zb="$zip_bytes" \
      -v hs="$host_s" -v hc="$host_cpu" -v hk="$host_kb" -v hb="$host_bytes" 'BEGIN {
    printf "host writer:       wall %7.2f s  cpu %7.2f s  peak %7.1f MB  archive %7.1f MB\n", hs, hc, hk / 1024, hb / 1048576
    printf "ratio host/zip:    wall %.2fx  cpu %.2fx  peak memory %.1fx  archive size %.3fx\n", hs / zs, hc / zc, hk / zk, hb / zb
  }'
else
  echo "host writer: not built (make native), skipped"
fi
