#!/usr/bin/env bash
# Losing the focus pauses the movie and getting it back resumes it; two files with /L3 play
# as three passes of the list: while paused, each "." goes to the next movie at once (which
# then holds its first frame), the sixth one to the closing image.
#
# Inside the emulated machine one screenshot and its comparison take seconds, longer than a
# short movie lasts, so nothing here waits for playback to reach a point: the focus part
# plays a movie that loops without end, and the list is paused with Space as soon as its
# window is on the screen, from a first movie slow enough to be still playing then.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_movie "$work/a.vxa" $frames 1:4 64 48  # 32 seconds
make_movie "$work/b.vxa" $frames 4 32 32
a_name=$(windows_path "$work/a.vxa")
b_name=$(windows_path "$work/b.vxa")
# Top-left of the screen, no frame (the client area is the window), above the desktop holder.
place=(/I102 /X0 /Y0)

start_saver "$vexaplay" "$b_name" /L "${place[@]}"
wait_shown 0 0 32 32 "$work/b.vxa.ref" $frames >/dev/null || fail "the looping movie never showed"
# Switched as a user would, through Wine: xdotool's X focus does not move Wine's focus when no
# window manager runs.
wine_in "$box_helper" "Untitled - Notepad" activate 60 || fail "could not switch to the desktop holder"
sleep 2  # the player's thread takes the focus loss in its own time
held=$(shown_frame 0 0 32 32 "$work/b.vxa.ref" $frames)
case "$held" in none*) fail "the looping movie was gone after the focus left it ($held)" ;; esac
for _ in 1 2; do
  sleep 1.5
  now=$(shown_frame 0 0 32 32 "$work/b.vxa.ref" $frames)
  [ "$now" = "$held" ] || fail "losing the focus did not pause (frame $held, then $now)"
done
wine_in "$box_helper" "b.vxa - Vexa Video Player" activate 60 || fail "could not switch back to the player"
moved=""
for _ in $(seq 30); do
  [ "$(shown_frame 0 0 32 32 "$work/b.vxa.ref" $frames)" != "$held" ] && { moved=1; break; }
  sleep 0.5
done
[ -n "$moved" ] || fail "getting the focus back did not resume"
echo "list: losing the focus held frame $held, getting it back resumed"
quit_with_esc "the looping movie"

start_saver "$vexaplay" "$a_name" "$b_name" /L3 "${place[@]}"
wait_visible 'a\.vxa - Vexa Video Player' 300 || fail "the list's window never showed"
# Paused, and one frame shown: whether or not the first frame was already out when Space came.
press space
press Return
first=$(wait_shown 0 0 64 48 "$work/a.vxa.ref" $frames) ||
  fail "the first movie was not held on the screen after Space and Enter ($first)"
# expect_next WHAT X Y WIDTH HEIGHT DIR COUNT: after ".", frame 0 of that movie, held.
expect_next() {
  local what=$1 shown
  shift
  press period
  shown=$(wait_shown "$@" 120) || fail "\".\" did not go on to $what ($shown)"
  [ "$shown" = 0 ] || fail "$what started at frame $shown, not 0, or did not stay paused"
}
for pass in 1 2 3; do
  [ $pass = 1 ] || expect_next "the first movie of pass $pass" 0 0 64 48 "$work/a.vxa.ref" $frames
  expect_next "the second movie of pass $pass" 0 0 32 32 "$work/b.vxa.ref" $frames
  echo "list: pass $pass went through both movies"
done
press period
# The closing image lasts two seconds, too short for a screenshot here, and is the only thing
# that puts the window at its size, centred: ((1024 - 224) / 2) & ~3, (768 - 252) / 2.
wait_geometry 'Vexa Video Player' 400,258 224x252 60 ||
  fail "the closing image did not follow the third pass"
wait_end 60 || fail "the player did not end after its closing image (a fourth pass?)"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") after the list"
echo "list: ok"
