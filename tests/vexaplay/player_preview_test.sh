#!/usr/bin/env bash
# The screensaver's preview: started with "/p HANDLE" by a pane of the test, it fills the
# pane's client area from its top-left, loops the movie without end, takes no notice of the
# mouse, and ends with code 0 once the pane is destroyed.
# Wine never puts on screen what a process draws into a child window of another process's
# window (a two-process program whose child paints itself red every 100 ms leaves the parent's
# colour there), so the pane's pixels cannot show the movie; its lifetime shows the looping.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
make_saver "$work/vexa.scr"
release="$work/release"

# The pane's client area is at (100,100) on the screen; it lives until $release exists.
(
  status=0
  wine_in "$preview_host" "$work/vexa.scr" 900 VexaWin 64x48 "$(windows_path "$release")" \
    >"$work/host.out" 2>&1 || status=$?
  echo $status >"$work/host.status"
) &
host=$!
trap 'touch "$release"; wait $host 2>/dev/null || true; saver_cleanup' EXIT
host_ended() { [ -f "$work/host.status" ]; }
host_said() { tr -d '\r' <"$work/host.out" 2>/dev/null | grep -qx "$1"; }  # Wine's console: CR LF
for _ in $(seq 600); do
  host_said 'preview at.*' && break
  host_ended && break
  sleep 0.5
done
host_said 'preview at 0,0 size 64x48' ||
  { cat "$work/host.out" >&2; fail "no preview window filling the pane"; }

# Far more than the saver's six moves, and clicks: a preview ignores them all.
for point in 110,110 150,120 120,140 160,100 105,145 130,130 140,105 115,125; do
  x mousemove "${point%,*}" "${point#*,}"
  sleep 0.2
done
x click 1
x click 3
# Played once, a one-second movie and the closing image would be over long before this; the
# pane's host says so when the preview ended before the pane.
sleep 30

touch "$release"
for ((tick = 0; tick < 1200; tick++)); do host_ended && break; nap 0.1; done
host_ended || fail "the pane's host did not finish"
cat "$work/host.out"
host_said 'the screensaver ended before its pane' &&
  fail "the preview ended within 30 s of the mouse moving and clicking"
[ "$(cat "$work/host.status")" = 0 ] || fail "the preview did not end with its pane"
host_said 'screensaver exit code 0' || fail "the preview's exit code was not 0"
echo "preview: ok"
