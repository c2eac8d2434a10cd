#!/usr/bin/env bash
# /Q: the live statistics line, yellow text on black, runs across the top of the window, which
# grows by its height and widens to its width; the movie shows below it, centred under the
# line with its left edge rounded down to a multiple of 4, and the line changes as it plays.
set -euo pipefail
source "$(dirname "$0")/player_test_lib.sh"
player_setup "$@"
frames=8
make_movie "$work/clip.vxa" $frames 8 64 48

# No frame (the client area is the window), at the top-left, above the desktop holder.
start_saver "$vexaplay" "$(windows_path "$work/clip.vxa")" /L /Q /I102 /X0 /Y0
wait_visible 'clip\.vxa - Vexa Video Player' 300 || fail "the player's window never showed"
read -r width height < <(x search --onlyvisible --name 'clip\.vxa - Vexa Video Player' \
  getwindowgeometry %@ | awk '/Geometry:/ { sub("x", " ", $2); print $2; exit }') ||
  fail "the player's window has no size"
# The sample line is far wider than the movie; its height is the font's.
[ "$width" -gt 64 ] || fail "the window is ${width} wide: not widened to the statistics line"
line_height=$((height - 48))
[ "$line_height" -ge 8 ] && [ "$line_height" -le 40 ] ||
  fail "the window is ${height} high: no room for one line above the movie"
area_x=$(( (width - 64) / 2 / 4 * 4 ))
echo "statistics: window ${width}x${height}, movie expected at ${area_x},${line_height}"

wait_shown "$area_x" "$line_height" 64 48 "$work/clip.vxa.ref" $frames >/dev/null ||
  fail "the movie did not show at ${area_x},${line_height} under the line"
# line_text: the pixel counts of the line's band; also keeps the band's bytes in $work/line.N.
line_text() {
  import -display "$display" -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${width}x${line_height}+0+0" -depth 8 "rgb:$work/line.$1"
  python3 "$here/movie_frames.py" text "$work/line.$1"
}
first=$(line_text 1)
read -r _ black _ yellow _ other <<<"$first"
[ "$other" = 0 ] || fail "the line's band holds colours other than yellow on black ($first)"
[ "$yellow" -gt 100 ] && [ "$black" -gt "$yellow" ] || fail "no yellow text on black in the band ($first)"
changed=""
for n in $(seq 2 30); do
  line_text "$n" >/dev/null
  cmp -s "$work/line.1" "$work/line.$n" || { changed=1; break; }
  sleep 0.5
done
[ -n "$changed" ] || fail "the statistics line did not change while the movie played"
echo "statistics: line of $yellow yellow pixels on black, live"
quit_with_esc "statistics"
echo "statistics: ok"
