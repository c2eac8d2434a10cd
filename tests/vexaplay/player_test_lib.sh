# Shared steps of the player's Windows tests; sourced by each test script after
#   player_setup WINE_RUN PREFIX VEXAPLAY VXA BOX_HELPER WRITE_CLOSING_IMAGE
# The screensaver tests' helpers (wine_in, x, fail, start_saver, wait_end, ...) serve here too:
# a player runs in the background with its exit code in $work/status.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../flash_standin/saver_test_lib.sh"

player_setup() {
  wine_run=$1 prefix=$2 vexaplay=$3 vxa=$4 box_helper=$5 closing_writer=$6
  work=$(mktemp -d)
  runner=""
  trap 'saver_cleanup' EXIT
  display=$("$wine_run" --prefix "$prefix" --display)
  hold_desktop
}

# make_movie OUT.vxa FRAMES FPS [WIDTH HEIGHT]: our test clip, encoded by our encoder.
make_movie() {
  local out=$1 frames=$2 fps=$3 width=${4:-64} height=${5:-48}
  python3 "$here/movie_frames.py" clip "$work/clip.y4m" "$width" "$height" "$frames" "$fps"
  wine_in "$vxa" encode "$work/clip.y4m" -o "$out" --quality 80 >/dev/null
}

# reference_frames MOVIE.vxa COUNT DIR: each frame decoded and put through the 32-bit converter
# (format 3) into DIR/N.bgra.
reference_frames() {
  local movie=$1 count=$2 dir=$3
  mkdir -p "$dir"
  wine_in "$vxa" decode "$movie" -o "$dir/decoded.y4m" >/dev/null
  for n in $(seq 0 $((count - 1))); do
    wine_in "$vxa" convert "$dir/decoded.y4m" --format 3 --frame "$n" -o "$dir/$n.bgra" >/dev/null
  done
}

# shown_frame X Y WIDTH HEIGHT DIR COUNT: which reference frame the screen shows there.
shown_frame() {
  local x0=$1 y0=$2 width=$3 height=$4 dir=$5 count=$6
  import -display "$display" -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${width}x${height}+${x0}+${y0}" -depth 8 "rgb:$work/crop.rgb"
  local frames=()
  for n in $(seq 0 $((count - 1))); do frames+=("$dir/$n.bgra"); done
  python3 "$here/movie_frames.py" match "$work/crop.rgb" "$width" "$height" "${frames[@]}"
}

# wait_shown X Y WIDTH HEIGHT DIR COUNT [SECONDS]: until a reference frame shows; prints it.
wait_shown() {
  local seconds=${7:-120} shown
  for _ in $(seq "$seconds"); do
    shown=$(shown_frame "$1" "$2" "$3" "$4" "$5" "$6")
    case "$shown" in none*) ;; *) echo "$shown"; return 0 ;; esac
    saver_ended && break
    sleep 1
  done
  echo "$shown"
  return 1
}

player_window() { x search --name 'Vexa Video Player' | head -n 1; }

# focus_player: the keyboard focus to the player's window.
focus_player() { x windowfocus --sync "$(player_window)"; }

# press KEY: to the player's window.
press() { x windowfocus --sync "$(player_window)" key "$1"; }
