#!/usr/bin/env bash
# The screensaver password of the Windows 95 family: with Wine reporting Windows 98 for the
# screensaver, ScreenSaveUsePassword set and a stand-in PASSWORD.CPL in the system folder, a
# key asks VerifyScreenSavePwd (owner: the player's window); a refused password keeps the
# saver playing (Esc included: it quits nothing past the password), an accepted one ends it
# with code 0. On the NT family the same settings ask
# nothing and a key ends the saver at once.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_saver "$work/locked.scr"
readonly versions='HKCU\Software\Wine\AppDefaults\locked.scr'
readonly desktop='HKCU\Control Panel\Desktop'
system_folder="$prefix/wineprefix/drive_c/windows/system32"
export VX_PASSWORD_LOG="$work/password.log" VX_PASSWORD_ACCEPT="$work/accept"
trap 'rm -f "$system_folder/password.cpl"; wine_in reg delete "$versions" /f >/dev/null 2>&1 || true
      wine_in reg delete "$desktop" /v ScreenSaveUsePassword /f >/dev/null 2>&1 || true
      saver_cleanup' EXIT
cp "$password_standin" "$system_folder/password.cpl"
wine_in reg add "$desktop" /v ScreenSaveUsePassword /t REG_DWORD /d 1 /f >/dev/null
wine_in reg add "$versions" /v Version /d win98 /f >/dev/null

# asked: how many times the stand-in was asked (0 while it has written no log).
asked() { cat "$VX_PASSWORD_LOG" 2>/dev/null | grep -c '^VerifyScreenSavePwd' || true; }
# wait_asked N: until the stand-in was asked N times.
wait_asked() {
  for _ in $(seq 1200); do
    [ "$(asked)" -ge "$1" ] && return 0
    saver_ended && break
    sleep 0.1
  done
  return 1
}

start_saver "$work/locked.scr" /s
# Centred on the 1024 x 768 screen: ((1024 - 64) / 2) & ~3, (768 - 48) / 2.
wait_shown 480 360 64 48 "$work/clip.vxa.ref" $frames >/dev/null || fail "the saver never showed the movie"
# plays_on: the movie goes on moving and the saver does not end.
plays_on() {
  local held shown moved=""
  held=$(shown_frame 480 360 64 48 "$work/clip.vxa.ref" $frames)
  for _ in $(seq 60); do
    shown=$(shown_frame 480 360 64 48 "$work/clip.vxa.ref" $frames)
    case "$shown" in none*) ;; "$held") ;; *) moved=1; break ;; esac
    saver_ended && return 1
    sleep 0.5
  done
  [ -n "$moved" ] && ! saver_ended
}
for key in space Escape; do
  press $key
  [ $key = space ] && wanted=1 || wanted=2
  wait_asked $wanted || fail "$key did not ask for the password"
  plays_on || fail "after $key and a refused password the saver did not play on"
done
touch "$VX_PASSWORD_ACCEPT"
press space
wait_asked 3 || fail "a key did not ask for the password again"
wait_end 120 || fail "an accepted password did not end the saver"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") after the password"
printf 'VerifyScreenSavePwd VexaWin %s\n' refused refused accepted >"$work/wanted"
diff "$work/wanted" "$VX_PASSWORD_LOG" >&2 || fail "the stand-in was asked otherwise than wanted"
echo "password: refused twice (the saver played on), then accepted (exit code 0)"

# The NT family has no such password: the same settings ask nothing.
wine_in reg delete "$versions" /f >/dev/null
rm -f "$VX_PASSWORD_LOG" "$VX_PASSWORD_ACCEPT"
start_saver "$work/locked.scr" /s
wait_shown 480 360 64 48 "$work/clip.vxa.ref" $frames >/dev/null || fail "the saver never showed the movie"
press space
wait_end 60 || fail "on the NT family a key did not end the saver"
[ "$(cat "$work/status")" = 0 ] || fail "exit code $(cat "$work/status") on the NT family"
[ "$(asked)" = 0 ] || fail "on the NT family the password was asked for"
echo "password: ok"
