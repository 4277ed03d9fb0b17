#!/bin/sh
# The real executable, alone in a folder and started from another one, with no display: the exact
# message on the error stream, nothing on the output, and status 1.
set -u
shell="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$shell" "$dir/ZarvokPlayer"
mkdir "$dir/elsewhere" "$dir/elsewhere/game" && echo page > "$dir/elsewhere/game/index.html"
cd "$dir/elsewhere"
env -u DISPLAY -u WAYLAND_DISPLAY "$dir/ZarvokPlayer" >"$dir/out" 2>"$dir/err"
status=$?
expected="Couldn't find a 'game' folder with index.html next to this app. Make sure ZarvokPlayer stays in the same folder it was unzipped into."
[ "$status" -eq 1 ] || { echo "status $status, expected 1"; exit 1; }
[ "$(cat "$dir/err")" = "$expected" ] || { echo "stderr was:"; cat "$dir/err"; exit 1; }
[ "$(tail -c 1 "$dir/err" | od -An -c | tr -d ' ')" = '\n' ] || { echo "no line feed after the message"; exit 1; }
[ ! -s "$dir/out" ] || { echo "unexpected output:"; cat "$dir/out"; exit 1; }
