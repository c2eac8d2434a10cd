#!/usr/bin/env bash
# The movie's commands other than the dialogs, raised by test movies through the stand-in
# control: the per-project store (also seen with reg query), the clipboard, the scale mode, exec
# and quit, in run mode; replies going to the preview's control in preview mode; errors shown.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin
readonly store='HKCU\Software\Flarebox\{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}'
wine_in reg delete "$store" /f >/dev/null 2>&1 || true
program=$(windows_path "$fake_installer")

# next_line TEXT: the control's log line right after the line TEXT (what the command caused).
next_line() { awk -v line="$1" 'found { print; exit } $0 == line { found = 1 }' "$log"; }
expect_after() {  # expect_after COMMAND_LINE WANTED_NEXT_LINE
  local got
  got=$(next_line "$1")
  [ "$got" = "$2" ] || fail "after '$1' the control logged '$got', wanted '$2'"
}
stored() { wine_in reg query "$store" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'; }
run_until_quit() {  # run_until_quit SCR: the movie's last command is quit
  start_saver "$1" /s
  wait_end 150 || { cat "$log" >&2; fail "quit did not end the screensaver"; }
}

build_saver "$work/store.scr" \
  --fscommand 'Storage.Set=score,10' \
  --fscommand 'storage.GET=score,stored' \
  --fscommand 'storage.set=note,a,b' \
  --fscommand 'storage.get=note,note' \
  --fscommand 'clipboard.SetText=Copied, Text' \
  --fscommand 'CLIPBOARD.gettext=clip,board' \
  --fscommand 'allowscale=FALSE' \
  --fscommand 'AllowScale=true' \
  --fscommand 'allowscale=0' \
  --fscommand 'allowscale=' \
  --fscommand "Exec=$program" \
  --fscommand 'Quit=now'
run_until_quit "$work/store.scr"
expect_after "FSCommand storage.GET,score,stored" "SetVariable stored=10"
expect_after "FSCommand storage.set,note,a,b" "FSCommand storage.get,note,note"
expect_after "FSCommand storage.get,note,note" "SetVariable note="
expect_after "FSCommand clipboard.SetText,Copied, Text" "FSCommand CLIPBOARD.gettext,clip,board"
expect_after "FSCommand CLIPBOARD.gettext,clip,board" "SetVariable clip,board=Copied, Text"
expect_after "FSCommand allowscale,FALSE" "Scale=noScale"
expect_after "FSCommand AllowScale,true" "Scale=showAll"
expect_after "FSCommand allowscale,0" "Scale=showAll"
expect_after "FSCommand allowscale," "Scale=showAll"
[ "$(stored score)" = 10 ] || fail "the registry holds score='$(stored score)', wanted 10"
[ -z "$(stored note)" ] || fail "a text with a comma was stored"
for _ in $(seq 120); do grep -qiF "fake_installer" "$VX_LAUNCH_LOG" 2>/dev/null && break; sleep 1; done
grep -qiF "fake_installer" "$VX_LAUNCH_LOG" 2>/dev/null || fail "exec did not start the program"

# In preview mode the preview's control answers: the main form has none then.
build_saver "$work/preview.scr" \
  --fscommand 'storage.get=score,preview' \
  --fscommand 'allowscale=false'
rm -f "$log"
wine_in "$preview_host" "$work/preview.scr" 30 >"$work/preview.out" 2>&1 ||
  { cat "$work/preview.out" >&2; fail "the preview did not run as the pane expects"; }
grep -qx "SetVariable preview=10" "$log" || { cat "$log" >&2; fail "no reply in preview mode"; }
grep -qx "Scale=noScale" "$log" || fail "no scale change in preview mode"

build_saver "$work/clear.scr" \
  --fscommand 'storage.clear=' \
  --fscommand 'storage.get=score,after' \
  --fscommand 'quit='
run_until_quit "$work/clear.scr"
expect_after "FSCommand storage.get,score,after" "SetVariable after="
wine_in reg query "$store" >/dev/null 2>&1 && fail "storage.clear left the project's key"

# Errors are shown in the standard box, and no reply is sent.
wine_in reg add "$store" /v binary /t REG_DWORD /d 1 /f >/dev/null
build_saver "$work/errors.scr" \
  --fscommand 'storage.get=binary,typed' \
  --fscommand 'dialog.selectcolor=GG0000,colour' \
  --fscommand 'quit='
start_saver "$work/errors.scr" /s
text=$(wine_in "$box_helper" "Test Saver" ok 120) || fail "no box for a stored value of another type"
[ "$(echo "$text" | tr -d '\r')" = "Invalid data type for 'binary'" ] || fail "type error: $text"
text=$(wine_in "$box_helper" "Test Saver" ok 60) || fail "no box for a malformed colour"
[ "$(echo "$text" | tr -d '\r')" = "'GG0000' is not a valid colour value" ] || fail "colour: $text"
wait_end 30 || fail "quit did not end the screensaver"
grep -q "^SetVariable " "$log" && fail "an error still sent a reply"
wine_in reg delete "$store" /f >/dev/null 2>&1 || true
echo "fscommand bridge: ok"
