#!/usr/bin/env bash
# A window painted by a Windows program shows its colour in a screenshot of the
# virtual screen, and a key injected through the X server reaches the program.
#   window_pixel_test.sh WINE_RUN PREFIX PAINT_WINDOW_EXE
set -euo pipefail
wine_run=$1 prefix=$2 program=$3
work=$(mktemp -d)
trap 'kill $runner 2>/dev/null || true; rm -rf "$work"' EXIT

"$wine_run" --prefix "$prefix" "$program" >"$work/out" 2>"$work/err" &
runner=$!
for _ in $(seq 600); do
  grep -q painted "$work/out" && break
  if ! kill -0 $runner 2>/dev/null; then
    status=0
    wait $runner || status=$?
    cat "$work/out" "$work/err" >&2
    echo "program ended before painting (exit $status)" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q painted "$work/out" || { echo "window never painted" >&2; exit 1; }
sleep 0.5

display=$("$wine_run" --prefix "$prefix" --display)
import -display "$display" -window root "$work/screen.png"
pixel=$(convert "$work/screen.png" -format '%[pixel:p{200,175}]' info:)
echo "pixel at (200,175): $pixel"
case "$pixel" in
  "srgb(18,164,86)") ;;
  *) echo "expected srgb(18,164,86)" >&2; exit 1 ;;
esac

window=$(DISPLAY="$display" xdotool search --name '^harness$' | head -n 1)
DISPLAY="$display" xdotool windowfocus --sync "$window" key space
status=0
wait $runner || status=$?
[ $status -eq 0 ] || { echo "program did not see the key (exit $status)" >&2; exit 1; }
echo "window pixel and key injection: ok"
