#!/usr/bin/env bash
# As a screensaver (a .scr carrying its movie): /s plays full screen with the movie centred
# and ends on a key, or on the sixth move of the mouse (five leave it playing); /c shows that
# there are no settings and exits with 0.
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

# The moves count from where the cursor was when the saver's window showed.
x mousemove --sync 200 200
start_saver "$work/vexa.scr" /s
wait_shown 480 360 64 48 "$work/clip.vxa.ref" $frames >/dev/null || fail "the saver never showed the movie"
for _ in 1 2 3 4 5; do
  x mousemove_relative --sync 4 0
  sleep 0.3
done
# Still the movie, not the closing image that a quit would bring first.
sleep 1
case "$(shown_frame 480 360 64 48 "$work/clip.vxa.ref" $frames)" in
  none*) fail "five moves of the mouse ended the movie" ;;
esac
saver_ended && fail "five moves of the mouse ended the screensaver"
x mousemove_relative --sync 4 0
wait_end 60 || fail "the sixth move of the mouse did not end the screensaver"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") after the sixth move"

start_saver "$work/vexa.scr" /c
text=$(read_box "Vexa Video Player" 120) || fail "no box in configure mode"
[ "$text" = "There are no settings for this screensaver." ] || fail "configure box says '$text'"
wait_end 30 || fail "configure mode did not end"
[ "$(cat "$work/status")" = 0 ] || fail "configure mode exit code $(cat "$work/status")"
echo "saver: ok"
