#!/usr/bin/env bash
# Configure mode: with SCRSettingsSWF "1" the settings movie of 0/11000/0/8000 twips gets a
# 550 x 400 client area at the cursor, pulled back near the lower right corner; without it only
# the NoSCRSettingsMsg box is shown.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin
scr="$work/configure.scr"
build_saver "$scr" --settings-movie --rect 0,11000,0,8000 \
  --set Flash-SCRSettingsSWF=1 --set Flash-SCRSettingsFile=setup.swf

x mousemove --sync 1000 700
start_saver "$scr" /c
wait_for Movie=
grep -q 'settings\\setup.swf' "$log" || fail "the settings movie was not loaded: $(cat "$log")"
sleep 1
grep '^DoVerb' "$log" | tail -n 1 | grep -q 'DoVerb 550x400' ||
  fail "client area: $(grep '^DoVerb' "$log" | tail -n 1)"
window=$(x search --name '^Test Saver$' | head -n 1)
eval "$(x getwindowgeometry --shell "$window")"
echo "configure window at $X,$Y size ${WIDTH}x$HEIGHT"
[ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] || fail "not pulled back on screen"
[ "$X" -lt 1000 ] && [ "$Y" -lt 700 ] || fail "not moved from the cursor"
stop_saver configure.scr

build_saver "$scr" --set "Flash-NoSCRSettingsMsg=Nothing to set here."
start_saver "$scr" /c
text=$(wine_in "$box_helper" "Test Saver" ok 120) || fail "no message box"
[ "$(echo "$text" | tr -d '\r')" = "Nothing to set here." ] || fail "box text: $text"
wait_end 30 || fail "the screensaver did not end after the message"
echo "configure mode: ok"
