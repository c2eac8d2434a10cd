# Shared steps of the player's Windows tests; sourced by each test script after
#   player_setup WINE_RUN PREFIX VEXAPLAY BOX_HELPER PLAYER_FIXTURE PREVIEW_HOST PASSWORD_STANDIN
# The screensaver tests' helpers (wine_in, x, fail, start_saver, wait_end, ...) serve here too:
# a player runs in the background with its exit code in $work/status.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../flash_standin/saver_test_lib.sh"

player_setup() {
  wine_run=$1 prefix=$2 vexaplay=$3 box_helper=$4 fixture=$5 preview_host=$6
  password_standin=$7
  work=$(mktemp -d)
  log="$work/player.log"  # start_saver clears it; the player writes none
  runner=""
  trap 'saver_cleanup' EXIT
  open_nap
  display=$("$wine_run" --prefix "$prefix" --display)
  hold_desktop
}

# make_movie OUT.vxa FRAMES FPS WIDTH HEIGHT [MORE vxa COMMANDS]: our test clip, encoded by our
# encoder, with each frame decoded and put through the 32-bit converter (format 3) into
# OUT.vxa.ref/N.bgra; MORE (";" then a vxa subcommand ...) runs in the same program start.
make_movie() {
  local out=$1 frames=$2 fps=$3 width=$4 height=$5
  shift 5
  mkdir -p "$out.ref"
  python3 "$here/movie_frames.py" clip "$work/clip.y4m" "$width" "$height" "$frames" "$fps"
  local commands=(encode "$work/clip.y4m" -o "$out" --quality 80 ";" decode "$out" -o "$out.ref/y4m")
  for n in $(seq 0 $((frames - 1))); do
    commands+=(";" convert "$out.ref/y4m" --format 3 --frame "$n" -o "$out.ref/$n.bgra")
  done
  wine_in "$fixture" vxa "${commands[@]}" "$@" >"$work/fixture.out" 2>&1 ||
    { cat "$work/fixture.out" >&2; fail "could not make $out"; }
}

# make_saver OUT.scr: the player carrying our clip ($work/clip.vxa: 8 frames, 8 per second,
# 64 x 48) appended by vxa attach, a screensaver once named .scr.
make_saver() {
  make_movie "$work/clip.vxa" 8 8 64 48 ";" attach --player "$vexaplay" "$work/clip.vxa" -o "$1"
}

# closing_reference DIR: the closing image and its picture through the 32-bit converter.
closing_reference() {
  mkdir -p "$1"
  wine_in "$fixture" closing "$1/closing.vxa"
  wine_in "$fixture" vxa decode "$1/closing.vxa" -o "$1/y4m" ";" \
    convert "$1/y4m" --format 3 -o "$1/0.bgra" >/dev/null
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

# read_box CAPTION SECONDS: the text of a message box with that caption, which is then closed
# (Wine's console ends lines with CR LF).
read_box() { wine_in "$box_helper" "$1" ok "$2" | tr -d '\r'; }

player_window() { x search --name 'Vexa Video Player' | head -n 1; }

# press KEY: to the player's window.
press() { x windowfocus --sync "$(player_window)" key "$1"; }

# quit_with_esc WHAT: Esc ends the movie and a second one its closing image; exit code 0.
quit_with_esc() {
  press Escape
  sleep 0.5
  press Escape 2>/dev/null || true
  wait_end 30 || fail "$1: Esc did not end the player"
  [ "$(cat "$work/status")" = 0 ] || fail "$1: exit code $(cat "$work/status")"
}

# wait_visible TITLE SECONDS: until a window whose title matches TITLE (a pattern) is mapped.
wait_visible() {
  for _ in $(seq $(( $2 * 5 ))); do
    [ -n "$(x search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    saver_ended && return 1
    nap 0.2
  done
  return 1
}

# wait_geometry TITLE X,Y WIDTHxHEIGHT SECONDS: until a window whose title matches TITLE has
# that place and size. Cheaper than a screenshot, so it sees what lasts only a moment.
wait_geometry() {
  local seen=""
  for _ in $(seq $(( $4 * 10 ))); do
    seen=$(x search --onlyvisible --name "$1" getwindowgeometry %@ 2>/dev/null |
      awk '/Position:/ { place = $2 } /Geometry:/ { print place, $2 }') || true
    [[ $'\n'"$seen"$'\n' == *$'\n'"$2 $3"$'\n'* ]] && return 0
    saver_ended && break
    nap 0.1
  done
  echo "windows seen last: ${seen:-none}" >&2
  return 1
}
