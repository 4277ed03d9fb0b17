#!/bin/sh
# Runs the Windows shell under wine, started from another working folder:
#  - with no game folder beside it, it ends with status 1 and the exact message on the error stream;
#  - with a game, it serves game/ on 127.0.0.1 and starts "Edge" (a stand-in that records its command
#    line and fetches pages) in app mode with this game's own profile folder and the window size
#    from shell.config.json; the Windows file layer below the server answers folders, byte ranges
#    and large files, and nothing outside game/ (parent steps, backslashes, devices, data streams);
#    a second start while the game's window is open starts no second Edge; a second start gets the same address and folder (saves survive), and
#    another game gets another folder.
# Usage: windows_shell_wine.sh WINE SHELL_EXE FAKE_EDGE_EXE WORK_FOLDER
set -u
wine="$1"; shell_exe="$2"; fake_edge="$3"; work="$4"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
fail() { printf 'FAIL: %s\n' "$*"; exit 1; }

rm -rf "$work/run"
mkdir -p "$work/run/lonely" "$work/run/lantern/game" "$work/run/other/game"
edge_dir="$WINEPREFIX/drive_c/Program Files/Microsoft/Edge/Application"
rm -f "$edge_dir/msedge.exe" "$edge_dir/edge-log.txt"

# No game folder: the message, then status 1. (The alert has no display to appear on under wine.)
cp "$shell_exe" "$work/run/lonely/ZarvokPlayer.exe"
(cd / && "$wine" "$work/run/lonely/ZarvokPlayer.exe" >"$work/run/out.txt" 2>"$work/run/err.txt")
status=$?
[ $status = 1 ] || fail "status $status without a game folder"
grep -qxF "Couldn't find a 'game' folder with index.html next to this app. Make sure ZarvokPlayer stays in the same folder it was unzipped into." "$work/run/err.txt" ||
  fail "message missing; error stream: $(cat "$work/run/err.txt")"

mkdir -p "$edge_dir"
cp "$fake_edge" "$edge_dir/msedge.exe"
make_game() { # folder name
  cp "$shell_exe" "$1/ZarvokPlayer.exe"
  printf '<!doctype html><title>%s</title><p>page of %s</p>' "$2" "$2" >"$1/game/index.html"
  printf '{"project":{"name":"%s","author":"Ana"}}' "$2" >"$1/game/meta.json"
  printf '{\n  "title": "%s",\n  "width": 800,\n  "height": 600\n}' "$2" >"$1/shell.config.json"
}
make_game "$work/run/lantern" "Lantern Tale"
make_game "$work/run/other" "Other Tale"

play() { # folder -> prints the stand-in's log
  rm -f "$edge_dir/edge-log.txt"
  (cd / && "$wine" "$1/ZarvokPlayer.exe" >"$work/run/out.txt" 2>"$work/run/err.txt")
  status=$?
  [ $status = 0 ] || fail "status $status playing $1; error stream: $(cat "$work/run/err.txt")"
  [ -f "$edge_dir/edge-log.txt" ] || fail "Edge was not started for $1"
  tr -d '\r' <"$edge_dir/edge-log.txt"
}
mkdir -p "$work/run/lantern/game/sub" "$work/run/lantern/game/assets"
printf 'sub page' >"$work/run/lantern/game/sub/index.html"
printf 'abcdefgh' >"$work/run/lantern/game/assets/a.txt"
head -c 300000 /dev/zero | tr '\0' 'x' >"$work/run/lantern/game/assets/big.bin"
cat >"$edge_dir/edge-requests.txt" <<'REQUESTS'
/sub
/sub/
/assets/a.txt bytes=2-4
/assets/big.bin
/missing.txt
/..%2fshell.config.json
/%2e%2e/shell.config.json
/sub%5c..%5c..%5cshell.config.json
/CON
/index.html::$DATA
REQUESTS
first=$(play "$work/run/lantern")
rm -f "$edge_dir/edge-requests.txt"
expect() { # request, then the summary line the stand-in must have written for it
  printf '%s\n' "$first" | grep -qxF "== $1 | $2" || fail "$1: expected '$2', got '$(printf '%s\n' "$first" | grep -F "== $1 |")'"
}
expect /sub 'HTTP/1.1 301 Moved Permanently | /sub/ | 0 | '
expect /sub/ 'HTTP/1.1 200 OK |  | 8 | sub page'
expect /assets/a.txt 'HTTP/1.1 206 Partial Content |  | 3 | cde'
expect /assets/big.bin 'HTTP/1.1 200 OK |  | 300000 | '
for refused in /missing.txt /..%2fshell.config.json /%2e%2e/shell.config.json /sub%5c..%5c..%5cshell.config.json /CON \
               '/index.html::$DATA'; do
  printf '%s\n' "$first" | grep -F "== $refused |" | grep -q ' | HTTP/1.1 404 Not Found | ' ||
    fail "$refused was not refused: $(printf '%s\n' "$first" | grep -F "== $refused |")"
done
printf '%s\n' "$first" | grep -Eq '^arg --app=http://127\.0\.0\.1:[0-9]+/$' || fail "no app-mode address: $first"
printf '%s\n' "$first" | grep -q '^HTTP/1.1 200' || fail "the game page was not served: $first"
printf '%s\n' "$first" | grep -qF '<p>page of Lantern Tale</p>' || fail "wrong page: $first"
profile=$(printf '%s\n' "$first" | sed -n 's/^arg --user-data-dir=//p')
printf '%s\n' "$profile" | grep -Eq '\\zarvok-player\\lantern-tale-[0-9a-f]{16}$' || fail "profile folder: '$profile'"
size=$(printf '%s\n' "$first" | sed -n 's/^arg --window-size=//p')
width=${size%,*}; height=${size#*,}
[ "$width" -ge 800 ] && [ "$width" -lt 900 ] && [ "$height" -gt 600 ] && [ "$height" -lt 700 ] ||
  fail "window size '$size' does not fit an inner 800 x 600"

again=$(play "$work/run/lantern")
[ "$(printf '%s\n' "$again" | grep '^arg --app=')" = "$(printf '%s\n' "$first" | grep '^arg --app=')" ] || fail "address changed between runs"
[ "$(printf '%s\n' "$again" | sed -n 's/^arg --user-data-dir=//p')" = "$profile" ] || fail "profile changed between runs"

# Started again while its window is open, a game leaves that window alone and starts no other Edge.
touch "$edge_dir/edge-hold.txt"
rm -f "$edge_dir/edge-log.txt"
(cd / && "$wine" "$work/run/lantern/ZarvokPlayer.exe" >/dev/null 2>&1) &
open_pid=$!
tries=0
until [ -f "$edge_dir/edge-log.txt" ]; do
  tries=$((tries + 1)); [ $tries -lt 300 ] || { rm -f "$edge_dir/edge-hold.txt"; fail "the first window never opened"; }
  sleep 0.1
done
rm -f "$edge_dir/edge-log.txt"
(cd / && "$wine" "$work/run/lantern/ZarvokPlayer.exe" >"$work/run/out.txt" 2>"$work/run/err.txt")
status=$?
rm -f "$edge_dir/edge-hold.txt"
wait $open_pid || fail "the first start ended with status $?"
[ $status = 0 ] || fail "second start while open: status $status"
[ ! -f "$edge_dir/edge-log.txt" ] || fail "a second start while the game is open started Edge again"
grep -qxF "this game is already open" "$work/run/err.txt" || fail "second start said: $(cat "$work/run/err.txt")"

other=$(play "$work/run/other")
other_profile=$(printf '%s\n' "$other" | sed -n 's/^arg --user-data-dir=//p')
printf '%s\n' "$other_profile" | grep -Eq '\\other-tale-[0-9a-f]{16}$' || fail "other game's profile: '$other_profile'"
[ "$(printf '%s\n' "$other" | grep '^arg --app=')" != "$(printf '%s\n' "$first" | grep '^arg --app=')" ] || fail "two games share an origin"
printf '%s\n' "ok: $(printf '%s\n' "$first" | grep '^arg --app=') profile $profile size $size"
