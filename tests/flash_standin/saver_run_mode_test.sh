#!/usr/bin/env bash
# Run mode: the movie covers the screen and the control got FlashVars before Movie; a 3-pixel
# move within a tick ends the screensaver, 2 pixels do not; a key ends it, a click does not.
# The control received exactly the movie that was packed. An end may take seconds inside the
# emulated machine: the waits for it are generous, the checks that nothing ended are not.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin
scr="$work/run.scr"
build_saver "$scr" --background 12A456 --set Flash-StartVars=a=1

start_saver "$scr" /s
wait_for Painted
sleep 0.5
awk '/^FlashVars=a=1$/{v=NR} /^Movie=/{m=NR} END{exit !(v && m && v < m)}' "$log" ||
  fail "FlashVars was not set before Movie"
grep -q '^Menu=0' "$log" || fail "Menu was not turned off"
case "$(pixel_at 512 384)" in "srgb(18,164,86)") ;; *) fail "the movie does not cover the screen centre" ;; esac
case "$(pixel_at 2 2)" in "srgb(18,164,86)") ;; *) fail "the movie does not reach the screen corner" ;; esac
cmp -s "$VX_FLASH_MOVIE_COPY" "$scr.project/data/intro.swf" || fail "the control read other bytes"

x mousemove --sync 500 400
sleep 0.3
x mousemove_relative --sync 2 0
sleep 0.5
saver_ended && fail "a 2-pixel move ended the screensaver"
x mousemove_relative --sync 0 3
wait_end 15 || fail "a 3-pixel move did not end the screensaver"

start_saver "$scr" /s
wait_for Painted
x click 1
sleep 1
saver_ended && fail "a click ended the screensaver"
window=$(x search --name '^Test Saver$' | head -n 1)
x windowfocus --sync "$window" key space
wait_end 15 || fail "a key did not end the screensaver"
echo "run mode: ok"
