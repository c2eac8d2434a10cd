#!/usr/bin/env bash
# Two files with /L3: "." during the second starts the next pass of the list; losing the
# focus pauses the movie and getting it back resumes it.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_movie "$work/a.vxa" $frames 4 64 48
make_movie "$work/b.vxa" $frames 4 32 32

start_saver "$vexaplay" "$(windows_path "$work/a.vxa")" "$(windows_path "$work/b.vxa")" /L3 /I102 /X0 /Y0
wait_shown 0 0 64 48 "$work/a.vxa.ref" $frames >/dev/null || fail "the first movie never showed"

notepad=$(x search --name 'Notepad' | head -n 1)
x windowactivate --sync "$notepad" 2>/dev/null || x windowfocus --sync "$notepad"
sleep 1
held=$(shown_frame 0 0 64 48 "$work/a.vxa.ref" $frames)
sleep 2.5
[ "$(shown_frame 0 0 64 48 "$work/a.vxa.ref" $frames)" = "$held" ] || fail "losing the focus did not pause"
focus_player
moved=""
for _ in $(seq 30); do
  [ "$(shown_frame 0 0 64 48 "$work/a.vxa.ref" $frames)" != "$held" ] && { moved=1; break; }
  sleep 0.5
done
[ -n "$moved" ] || fail "getting the focus back did not resume"

press period
wait_shown 0 0 32 32 "$work/b.vxa.ref" $frames 60 >/dev/null || fail "\".\" did not go to the second movie"
press period
wait_shown 0 0 64 48 "$work/a.vxa.ref" $frames 60 >/dev/null ||
  fail "\".\" during the second movie did not start the next pass with the first"
press Escape
sleep 0.5
press Escape 2>/dev/null || true
wait_end 30 || fail "Esc did not end the player"
echo "list: ok"
