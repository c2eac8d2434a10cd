#!/usr/bin/env bash
# A display buffer of one style shows a known picture where the window is, or is refused
# with its message, or changes the display mode and gives it back.
#   display_buffer_test.sh WINE_RUN PREFIX PROBE_EXE draw STYLE [--stretch W H]
#   display_buffer_test.sh WINE_RUN PREFIX PROBE_EXE refuse STYLE MESSAGE
#   display_buffer_test.sh WINE_RUN PREFIX PROBE_EXE mode STYLE W H DEPTHS
#   display_buffer_test.sh WINE_RUN PREFIX PROBE_EXE lose STYLE
# "mode" and "lose" run inside a Wine virtual desktop of 1024 x 768. "lose" takes the screen
# at 640 x 480 (exclusive), lets another program take the focus, which loses the buffer's
# surfaces, has the probe take the focus back (as the user's return to it would) and expects
# the picture drawn again.
set -euo pipefail
wine_run=$1 prefix=$2 program=$3 kind=$4 style=$5
shift 5
work=$(mktemp -d)
runner=""
notepad=""
# A probe left running inside the virtual desktop (its starter killed) would hold the desktop
# and the screen's mode for the next test.
trap '[ -n "$runner" ] && kill $runner 2>/dev/null &&
        "$wine_run" --prefix "$prefix" taskkill /f /im display_probe.exe >/dev/null 2>&1
      [ -n "$notepad" ] && "$wine_run" --prefix "$prefix" taskkill /f /im notepad.exe >/dev/null 2>&1
      rm -rf "$work"' EXIT
# Wine's own errors and any crash report go to the error stream, shown on failure.
export WINEDEBUG="${VX_DISPLAY_WINEDEBUG:-fixme-all}"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
stop_file="$work/stop"
report="$work/report"
touch "$report"
# The probe's lines, from its output or its report file, whichever has them.
lines() { cat "$work/out" "$report" | tr -d '\r'; }

# (No process substitution: the emulated machine has no /dev/fd.)
# Starts the probe in the background (optionally through a virtual desktop); its lines
# go to $report.
start_probe() {
  if [ "$kind" = mode ] || [ "$kind" = lose ]; then
    "$wine_run" --prefix "$prefix" explorer /desktop=vxprobe,1024x768 "$(windows_path "$program")" \
      "$@" --report "$(windows_path "$report")" >"$work/out" 2>"$work/err" &
  else
    "$wine_run" --prefix "$prefix" "$program" "$@" --report "$(windows_path "$report")" \
      >"$work/out" 2>"$work/err" &
  fi
  runner=$!
}

# Waits until the probe printed a line starting with $1, or ended. Inside the emulated machine
# every program started takes 50-150 ms of a processor that the probe needs, so the loop uses
# the shell's own commands only: it reads the files whole, and sleeps in a timed read from a
# pipe that nobody writes to.
mkfifo "$work/nap"
exec {nap_fd}<>"$work/nap"
has_line() {
  local file content
  for file in "$work/out" "$report"; do
    content=""
    [ -f "$file" ] && { IFS= read -rd '' content <"$file" || true; }
    [[ $'\n'"${content//$'\r'/}" == *$'\n'"$1"* ]] && return 0
  done
  return 1
}
wait_for() {
  local tick
  for ((tick = 0; tick < 1800; tick++)); do
    has_line "$1" && return 0
    kill -0 "$runner" 2>/dev/null || break
    read -rt 0.1 -u "$nap_fd" || true
  done
  has_line "$1"
}

finish_probe() {
  touch "$stop_file"
  local status=0
  wait "$runner" || status=$?
  runner=""
  return $status
}

fail() {
  echo "FAILED: $*" >&2
  cat "$report" "$work/out" "$work/err" >&2
  exit 1
}

# The drawn area from the "ready" line: "x y width height".
area() {
  lines | grep -m1 '^ready' |
    sed -n 's/.* area=\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\) .*/\1 \2 \3 \4/p'
}

# Colour at (x, y) of the screen as "r g b".
pixel() {
  convert "$work/screen.png" -format '%[fx:int(255*p{'"$1,$2"'}.r)] %[fx:int(255*p{'"$1,$2"'}.g)] %[fx:int(255*p{'"$1,$2"'}.b)]' info:
}

# expect_colour NAME X Y R G B: each component within 3 of the expected one.
expect_colour() {
  local name=$1 x=$2 y=$3 expected="$4 $5 $6" r g b
  read -r r g b <<<"$(pixel "$x" "$y")"
  echo "$name at ($x,$y): $r $g $b"
  for pair in "$r $4" "$g $5" "$b $6"; do
    set -- $pair
    [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 3 ] ||
      fail "$name at ($x,$y) is $r $g $b, expected about $expected"
  done
}

# The picture's red left half, white top-right and black bottom-right quarters in the drawn
# area of the screenshot (the converters give 254 or 255 for white).
expect_picture() {
  local ax ay aw ah
  read -r ax ay aw ah <<<"$(area)"
  expect_colour red $((ax + aw / 4)) $((ay + ah / 2)) 255 1 0
  expect_colour white $((ax + 3 * aw / 4)) $((ay + ah / 4)) 254 254 254
  expect_colour black $((ax + 3 * aw / 4)) $((ay + 3 * ah / 4)) 0 0 0
}

case "$kind" in
  draw)
    start_probe "$style" "$@" --until "$(windows_path "$stop_file")"
    wait_for ready || fail "the probe never drew"
    sleep 1
    display=$("$wine_run" --prefix "$prefix" --display)
    import -display "$display" -window root "$work/screen.png"
    lines | grep -m1 '^ready'
    expect_picture
    finish_probe || fail "the probe failed on closing"
    ;;
  refuse)
    message=$1
    start_probe "$style" --until "$(windows_path "$stop_file")"
    status=0
    wait "$runner" || status=$?
    runner=""
    [ "$status" -eq 1 ] || fail "exit $status, expected 1"
    lines | grep -qxF "error: $message" || fail "expected the message \"$message\""
    echo "refused with \"$message\""
    ;;
  mode)
    start_probe "$style" --mode "$1" "$2" "$3" --until "$(windows_path "$stop_file")"
    wait_for ready || fail "the probe never drew"
    lines | grep -m1 '^ready'
    lines | grep -q "^ready .* screen=$1x$2x" || fail "the screen is not $1 x $2"
    finish_probe || fail "the probe failed on closing"
    wait_for closed || fail "no report after closing"
    lines | grep -m1 '^closed'
    lines | grep -q '^closed screen=1024x768x' || fail "the mode was not given back"
    ;;
  lose)
    regain_file="$work/regain"
    start_probe "$style" --mode 640 480 32 --redraw --regain "$(windows_path "$regain_file")" \
      --until "$(windows_path "$stop_file")"
    wait_for ready || fail "the probe never drew"
    lines | grep -m1 '^ready'
    notepad=started
    "$wine_run" --prefix "$prefix" explorer /desktop=vxprobe,1024x768 notepad >/dev/null 2>&1 &
    wait_for lost || fail "another program's focus did not lose the surfaces"
    "$wine_run" --prefix "$prefix" taskkill /f /im notepad.exe >/dev/null 2>&1 || true
    notepad=""
    touch "$regain_file"
    wait_for regained || fail "the buffer was not drawn again after the focus came back"
    sleep 1
    display=$("$wine_run" --prefix "$prefix" --display)
    import -display "$display" -window root "$work/screen.png"
    expect_picture
    finish_probe || fail "the probe failed on closing"
    ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac
echo "display buffer $kind $style: ok"
