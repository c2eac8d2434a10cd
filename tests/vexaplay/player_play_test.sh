#!/usr/bin/env bash
# The player shows the frames of a movie named on its command line, of a movie appended to
# the player by vxa attach (":" name in string 16) and of a movie inside another file ("|"
# name), each exactly as decoded through the 32-bit converter; Esc ends it.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_movie "$work/clip.vxa" $frames 8 64 48 ";" attach --player "$vexaplay" "$work/clip.vxa" \
  -o "$work/carrier.exe"
# Top-left of the screen, no frame (the client area is the window), above the desktop holder.
place=(/I102 /X0 /Y0)

# play_and_check WHAT PROGRAM ARGS...: a frame of the clip shows, then Esc twice ends it.
play_and_check() {
  local what=$1
  shift
  start_saver "$@"
  shown=$(wait_shown 0 0 64 48 "$work/clip.vxa.ref" $frames) ||
    fail "$what: the screen never showed a frame of the movie ($shown)"
  echo "$what: frame $shown on screen"
  quit_with_esc "$what"
}

play_and_check "named movie" "$vexaplay" "$(windows_path "$work/clip.vxa")" /L "${place[@]}"

play_and_check "appended movie" "$work/carrier.exe" /L "${place[@]}"

head -c 12345 /dev/urandom >"$work/bundle.bin"
cat "$work/clip.vxa" >>"$work/bundle.bin"
play_and_check "movie inside a file" "$vexaplay" "$(windows_path "$work/bundle.bin")|12345" /L "${place[@]}"

# A name that is no movie: the open's message in a "Vexa Error" box, exit code 1.
start_saver "$vexaplay" "$(windows_path "$work/bundle.bin")|7"
message=$(read_box "Vexa Error" 120) || fail "no error box for a bad offset"
[ "$message" = "Not a Vexa file." ] || fail "error box says '$message'"
wait_end 30 || fail "the player did not end after the error box"
[ "$(cat "$work/status")" = 1 ] || fail "exit code $(cat "$work/status") after an open error"
echo "play: ok"
