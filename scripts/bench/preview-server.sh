#!/usr/bin/env bash
# Requests per second for a 100 KB file from the game preview server on loopback (wrk, 8 keep-alive
# connections), against cpp-httplib's folder server on the same file. The two take turns so a busy
# machine weighs on both alike; the best round of each is reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
server=build/native/native/bench/serve_folder
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/bootstrap.sh installs it)"; exit 1; }
[ -x "$server" ] || { echo "no $server: run make build"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
head -c 102400 /dev/urandom > "$work/file.bin"
echo '<!doctype html>' > "$work/index.html"

# Starts a server on the folder; sets $port. Its stdin is a fifo held open until cleanup.
launch() {
  local fifo="$work/stdin.$RANDOM"
  mkfifo "$fifo"
  "$server" "$@" "$work" < "$fifo" > "$work/port" &
  pids+=($!)
  exec {hold}>"$fifo"
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
  port=$(head -1 "$work/port")
  : > "$work/port"
}

rate() {
  wrk -t2 -c8 -d"${BENCH_SECONDS:-4}"s "http://127.0.0.1:$1/file.bin" | awk '/Requests\/sec/ {print $2}'
}

launch; ours=$port
launch --reference; theirs=$port
curl -sf "http://127.0.0.1:$ours/file.bin" | cmp -s - "$work/file.bin" || { echo "preview server sent wrong bytes"; exit 1; }

best_ours=0; best_theirs=0
for _ in 1 2 3; do
  r=$(rate "$ours"); best_ours=$(awk -v a="$best_ours" -v b="$r" 'BEGIN {print (b > a ? b : a)}')
  r=$(rate "$theirs"); best_theirs=$(awk -v a="$best_theirs" -v b="$r" 'BEGIN {print (b > a ? b : a)}')
done
awk -v o="$best_ours" -v t="$best_theirs" 'BEGIN {
  printf "100 KB file over loopback, 8 connections (best of 3 rounds):\n"
  printf "  %-34s %8.0f req/s   %.2fx cpp-httplib\n", "preview server", o, o / t
  printf "  %-34s %8.0f req/s   1.00x\n", "cpp-httplib mount point", t
}'
