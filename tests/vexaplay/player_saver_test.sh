#!/usr/bin/env bash
# As a screensaver (a .scr carrying its movie): /s plays full screen with the movie centred
# and ends on a key; /c shows that there are no settings and exits with 0.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_saver "$work/vexa.scr"

start_saver "$work/vexa.scr" /s
# Centred on the 1024 x 768 screen: ((1024 - 64) / 2) & ~3, (768 - 48) / 2.
wait_shown 480 360 64 48 "$work/clip.vxa.ref" $frames >/dev/null || fail "the saver never showed the movie"
case "$(pixel_at 5 5)" in "srgb(0,0,0)") ;; *) fail "the screen around the movie is not black" ;; esac
press space
wait_end 60 || fail "a key did not end the screensaver"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status")"

start_saver "$work/vexa.scr" /c
text=$(read_box "Vexa Video Player" 120) || fail "no box in configure mode"
[ "$text" = "There are no settings for this screensaver." ] || fail "configure box says '$text'"
wait_end 30 || fail "configure mode did not end"
[ "$(cat "$work/status")" = 0 ] || fail "configure mode exit code $(cat "$work/status")"
echo "saver: ok"
