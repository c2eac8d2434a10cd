#!/usr/bin/env bash
# The movie's dialogs, driven with xdotool: open file (a typed path; cancelled), colour (the
# initial colour confirmed; a three-digit colour starts at black), save file (its initial file
# kept although it does not exist) and the folder browser (its root chosen and confirmed).
# Each reply is the variable the movie named, set after the dialog closed.
set -euo pipefail
source "$(dirname "$0")/saver_test_lib.sh"
saver_setup "$@"
register_standin

existing="$work/chosen file.txt"
echo text >"$existing"
existing_win=$(windows_path "$existing")
work_win=$(windows_path "$work")
work_win=${work_win%\\}
new_win="$work_win\\new.txt"

# reply NAME: the value the control was given for NAME (the first time), once it was given.
reply() {
  wait_for "SetVariable $1=" 120
  grep -m1 "^SetVariable $1=" "$log" | cut -d= -f2-
}
# answer TITLE COMMAND...: waits for the dialog TITLE, focuses it and runs COMMAND (xdotool).
answer() {
  local title=$1 window=""
  shift
  for _ in $(seq 300); do  # the first comes after the screensaver's slow start
    # Mapped: Wine makes the X window before it shows the dialog, and X refuses the focus to
    # a window that is not on the screen. xdotool fails while none matches: no end of the script.
    window=$(x search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    saver_ended && break
    sleep 1
  done
  [ -n "$window" ] || { cat "$log" >&2; fail "no dialog '$title' appeared"; }
  sleep 1  # the dialog sets its own focus once it is shown
  x windowfocus --sync "$window"
  "$@"
}
same_text() { [ "${1,,}" = "${2,,}" ]; }

build_saver "$work/dialogs.scr" \
  --fscommand "Dialog.OpenFile=Pick a file,Text files|*.txt|All files|*.*,txt, ,picked" \
  --fscommand "dialog.selectcolor=FF0000,red" \
  --fscommand "dialog.SelectColor=F00,short" \
  --fscommand "dialog.savefile=Save it,Text files|*.txt,txt,$new_win,saved" \
  --fscommand "dialog.openfile=Cancel me,All files|*.*,,$existing_win,cancelled" \
  --fscommand "dialog.selectdirectory=Pick a folder,$work_win,folder" \
  --fscommand "quit="
start_saver "$work/dialogs.scr" /s

answer "Pick a file" x type --delay 60 "$existing_win"
x key Return
got=$(reply picked)
same_text "$got" "$existing_win" || fail "open file replied '$got', wanted '$existing_win'"

answer "Color" x key Return
[ "$(reply red)" = FF0000 ] || fail "the confirmed colour came back as '$(reply red)'"
answer "Color" x key Return
[ "$(reply short)" = 000000 ] || fail "a three-digit colour did not start at black"

answer "Save it" x key Return
got=$(reply saved)
same_text "$got" "$new_win" || fail "save file replied '$got', wanted '$new_win'"

answer "Cancel me" x key Escape
[ -z "$(reply cancelled)" ] || fail "a cancelled dialog replied '$(reply cancelled)'"

# Wine's folder browser opens with the focus on OK and nothing chosen, and OK with nothing
# chosen gives the desktop: shift+Tab takes the focus back to the tree and Home chooses its
# first folder, the root the movie gave, as a user clicking it would.
answer "Browse for Folder" x key shift+Tab Home Return
got=$(reply folder)
same_text "$got" "$work_win\\" || fail "the folder browser replied '$got', wanted '$work_win\\'"

wait_end 30 || fail "quit did not end the screensaver"
echo "fscommand dialogs: ok"
