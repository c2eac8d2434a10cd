#!/usr/bin/env bash
# Exit URL: opened on every exit, or with ExitURLOnce only the first time for this user.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin
wine_in reg delete 'HKCU\Software\Flarebox' /f >/dev/null 2>&1 || true
program=$(windows_path "$fake_installer")

run_and_quit() {  # run_and_quit SCR: runs it until a key ends it
  start_saver "$1" /s
  wait_for Painted
  x windowfocus --sync "$(x search --name '^Test Saver$' | head -n 1)" key space
  wait_end 30 || fail "did not end on a key"
}
launches() { grep -c . "$VX_LAUNCH_LOG" 2>/dev/null || true; }
# wait_launches COUNT SECONDS: until the launched programs wrote COUNT lines. A new Wine process
# takes many seconds to start inside the emulated machine.
wait_launches() {
  for _ in $(seq "$2"); do
    [ "$(launches)" -ge "$1" ] && return 0
    sleep 1
  done
  return 1
}

build_saver "$work/always.scr" --set Misc-ExitURLEnabled=1 --set "Misc-ExitURL=$program"
run_and_quit "$work/always.scr"
run_and_quit "$work/always.scr"
wait_launches 2 120 || fail "opened $(launches) times, wanted 2"

rm -f "$VX_LAUNCH_LOG"
build_saver "$work/once.scr" --set Misc-ExitURLEnabled=1 --set Misc-ExitURLOnce=1 \
  --set "Misc-ExitURL=$program"
run_and_quit "$work/once.scr"
wait_launches 1 120 || fail "the first exit opened nothing"
run_and_quit "$work/once.scr"
! wait_launches 2 60 || fail "opened $(launches) times, wanted 1"
echo "exit URL: ok"
