#!/usr/bin/env bash
# /S shows the playback summary after the closing image; an unknown switch shows the help
# text; both boxes are read from outside.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
make_movie "$work/short.vxa" 6 25 64 48

start_saver "$vexaplay" "$(windows_path "$work/short.vxa")" /S
summary=$(read_box "Vexa Playback Summary" 300) || fail "no summary box"
echo "$summary"
for line in "Video: 64 x 48 at 25.0 frames/sec" "Total frames: 6" "Total frames played: 6" \
            "Frame rate played: 25.0 frames/sec" "Skipped frames: 0" "Blitting style: DIB Section"; do
  grep -qxF "$line" <<<"$summary" || fail "the summary has no line '$line'"
done
grep -qE '^Video mode: [0-9]+ x [0-9]+ at (24|32) bits$' <<<"$summary" || fail "no video mode line"
wait_end 30 || fail "the player did not end after the summary"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status")"

start_saver "$vexaplay" "$(windows_path "$work/short.vxa")" /P2
help=$(read_box "Vexa Video Player Help" 120) || fail "no help box for /P2"
grep -q "^Vexa Video Player 1.9c" <<<"$help" || fail "the help text starts '$(head -n 1 <<<"$help")'"
wait_end 30 || fail "the player did not end after the help box"
echo "summary: ok"
