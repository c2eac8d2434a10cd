#!/usr/bin/env bash
# Space pauses and resumes, Enter while paused shows exactly one more frame, "." ends the
# movie and the closing image follows (centred on the screen, as decoded), and Esc during
# the closing image ends the player.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_movie "$work/clip.vxa" $frames 4 64 48
closing_reference "$work/closing"

start_saver "$vexaplay" "$(windows_path "$work/clip.vxa")" /L /I102 /X0 /Y0
wait_shown 0 0 64 48 "$work/clip.vxa.ref" $frames >/dev/null || fail "the movie never showed"

press space
sleep 1
paused=$(shown_frame 0 0 64 48 "$work/clip.vxa.ref" $frames)
sleep 2
[ "$(shown_frame 0 0 64 48 "$work/clip.vxa.ref" $frames)" = "$paused" ] || fail "Space did not pause"
press Return
sleep 2
stepped=$(shown_frame 0 0 64 48 "$work/clip.vxa.ref" $frames)
[ "$stepped" = $(( (paused + 1) % frames )) ] ||
  fail "Enter while paused showed frame $stepped after $paused"
sleep 1.5
[ "$(shown_frame 0 0 64 48 "$work/clip.vxa.ref" $frames)" = "$stepped" ] || fail "Enter did not stay paused"
press space
moved=""
for _ in $(seq 30); do
  [ "$(shown_frame 0 0 64 48 "$work/clip.vxa.ref" $frames)" != "$stepped" ] && { moved=1; break; }
  sleep 0.5
done
[ -n "$moved" ] || fail "a second Space did not resume"
echo "keys: Space paused at frame $paused, Enter stepped to $stepped, Space resumed"

press period
# Centred, left edge rounded down to a multiple of 4: ((1024 - 224) / 2) & ~3, (768 - 252) / 2.
wait_shown 400 258 224 252 "$work/closing" 1 60 >/dev/null ||
  fail "the closing image did not show centred after \".\""
press Escape
wait_end 30 || fail "Esc during the closing image did not end the player"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status")"
echo "keys: ok"
