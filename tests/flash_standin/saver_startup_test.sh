#!/usr/bin/env bash
# Start-up: the empty stub, a corrupt checksum with and without CheckIntegrity, the ".dat"
# placement, a missing settings file, password mode and the preview inside a parent window.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin

expect_box() {  # expect_box CAPTION TEXT
  local text
  text=$(wine_in "$box_helper" "$1" ok 120) || fail "no box captioned $1"
  [ "$(echo "$text" | tr -d '\r')" = "$2" ] || fail "box text: $text (wanted $2)"
  wait_end 30 || fail "the program did not end after '$2'"
}

cp "$saverstub" "$work/empty.scr"
start_saver "$work/empty.scr" /s
expect_box Flarebox "This is an empty Flarebox Stub file."

# Changes one byte that the checksum covers and nothing else reads (in the text of the stub's
# DOS header), so that only the checksum can tell: a damaged movie would stop the start-up by
# itself, whatever CheckIntegrity says.
spoil() {
  local offset=$((0x50)) byte
  byte=$(od -An -tu1 -j "$offset" -N 1 "$1" | tr -d ' ')
  printf "\\$(printf %o $((byte ^ 0xFF)))" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}
build_saver "$work/corrupt.scr" --padding 2000 --set Common-CheckIntegrity=1
spoil "$work/corrupt.scr"
start_saver "$work/corrupt.scr" /s
expect_box Flarebox "The program is corrupt and cannot be executed!"

build_saver "$work/tolerant.scr" --padding 2000 --set Common-CheckIntegrity=0 --compressed
spoil "$work/tolerant.scr"
start_saver "$work/tolerant.scr" /s
wait_for Painted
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
size=$(wine_in "$box_helper" FormStub size 120 | tr -d '\r') || fail "no password-mode form"
echo "password form $size"
[ "$size" = 586x438 ] || fail "password form size $size"
for _ in $(seq 30); do
  shown=$(x search --onlyvisible --name '^FormStub$' || true)
  [ -n "$shown" ] && break
  sleep 1
done
[ -n "$shown" ] || fail "the password-mode form is not shown"
[ ! -s "$log" ] || fail "password mode touched the control"
stop_saver modes.scr

wine_in "$preview_host" "$work/modes.scr" || fail "preview"
echo "start-up: ok"
