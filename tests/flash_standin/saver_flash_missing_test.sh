#!/usr/bin/env bash
# Flash Player missing (the control's class is not registered): the question box; the stored
# installer is written to the first free swfplayerN.exe of the shadow directory, run and deleted.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
unregister_standin
trap 'register_standin; saver_cleanup' EXIT

build_saver "$work/notify.scr" --set "Player-NotInstNotifyMsg=Get the player?"
start_saver "$work/notify.scr" /s
text=$(wine_in "$box_helper" "Test Saver" no 120) || fail "no question"
[ "$(echo "$text" | tr -d '\r')" = "Get the player?" ] || fail "question: $text"
wait_end 30 || fail "did not end after the answer"

temp=$(wine_in cmd /c echo %TEMP% | tr -d '\r')
shadow=$(WINEPREFIX="$prefix/wineprefix" winepath -u "$temp\\shadowdir")
mkdir -p "$shadow"
build_saver "$work/install.scr" --installer "$fake_installer" \
  --set Player-NotInstAction=1 --set "Player-NotInstInstallMsg=Install it?"
for taken in none swfplayer0.exe; do
  rm -f "$VX_LAUNCH_LOG" "$shadow"/swfplayer*.exe
  [ "$taken" = none ] || echo taken >"$shadow/$taken"
  start_saver "$work/install.scr" /s
  wine_in "$box_helper" "Test Saver" yes 120 >/dev/null || fail "no install question"
  wait_end 90 || fail "did not end after the installer"
  expected=swfplayer0.exe
  [ "$taken" = none ] || expected=swfplayer1.exe
  grep -qi "shadowdir\\\\$expected" "$VX_LAUNCH_LOG" || fail "installer ran as: $(cat "$VX_LAUNCH_LOG" 2>/dev/null)"
  [ ! -e "$shadow/$expected" ] || fail "$expected was not deleted"
done
echo "flash missing: ok"
