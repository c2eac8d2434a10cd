#!/usr/bin/env bash
# Start-up: the empty stub, a corrupt checksum with and without CheckIntegrity, the ".dat"
# placement, a missing settings file, password mode and the preview inside a parent window.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin

expect_box() {  # expect_box CAPTION TEXT
  local text
  text=$(wine_in "$box_helper" "$1" ok 60) || fail "no box captioned $1"
  [ "$(echo "$text" | tr -d '\r')" = "$2" ] || fail "box text: $text (wanted $2)"
  wait_end 10 || fail "the program did not end after '$2'"
}

cp "$saverstub" "$work/empty.scr"
start_saver "$work/empty.scr" /s
expect_box Flarebox "This is an empty Flarebox Stub file."

spoil() {  # flips a byte inside the movie's stored bytes
  local size
  size=$(stat -c %s "$1")
  printf '\x55' | dd of="$1" bs=1 seek=$((size - 400)) conv=notrunc status=none
}
build_saver "$work/corrupt.scr" --padding 2000 --set Common-CheckIntegrity=1
spoil "$work/corrupt.scr"
start_saver "$work/corrupt.scr" /s
expect_box Flarebox "The program is corrupt and cannot be executed!"

build_saver "$work/tolerant.scr" --padding 2000 --set Common-CheckIntegrity=0 --compressed
spoil "$work/tolerant.scr"
start_saver "$work/tolerant.scr" /s
wait_for Movie=
stop_saver tolerant.scr

build_saver "$work/beside.scr" --dat
[ -f "$work/beside.dat" ] || fail "no .dat written"
start_saver "$work/beside.scr" /s
wait_for Painted
stop_saver beside.scr

build_saver "$work/nosettings.scr" --no-settings
start_saver "$work/nosettings.scr" /s
expect_box Flarebox "Requested stream can't be opened because it does not exist."

build_saver "$work/modes.scr"
start_saver "$work/modes.scr" /a
for _ in $(seq 100); do window=$(x search --name '^FormStub$' | head -n 1) && break; sleep 0.1; done
[ -n "${window:-}" ] || fail "no password-mode form"
eval "$(x getwindowgeometry --shell "$window")"
echo "password form ${WIDTH}x$HEIGHT"
[ "$WIDTH" -eq 586 ] && [ "$HEIGHT" -eq 438 ] || fail "password form size ${WIDTH}x$HEIGHT"
[ ! -s "$log" ] || fail "password mode touched the control"
stop_saver modes.scr

wine_in "$preview_host" "$work/modes.scr" || fail "preview"
echo "start-up: ok"
