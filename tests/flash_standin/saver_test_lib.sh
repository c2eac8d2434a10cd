# Shared steps of the screensaver's Windows tests; sourced by each test script after
#   saver_setup WINE_RUN PREFIX SAVERSTUB STANDIN FIXTURE BOX_HELPER PREVIEW_HOST FAKE_INSTALLER
# Each screensaver runs in the background; its stand-in control logs to $log.
# VX_TEST_TRACE=1 prints every command of the test (with ctest --output-on-failure: of one
# that failed), to find where a test under emulation waits.
[ -z "${VX_TEST_TRACE:-}" ] || set -x

saver_setup() {
  wine_run=$1 prefix=$2 saverstub=$3 standin=$4 fixture=$5 box_helper=$6 preview_host=$7
  fake_installer=$8
  work=$(mktemp -d)
  export VX_FLASH_LOG="$work/flash.log" VX_FLASH_MOVIE_COPY="$work/movie.copy"
  export VX_LAUNCH_LOG="$work/launch.log"
  log=$VX_FLASH_LOG
  runner="" saver_image=""
  trap 'saver_cleanup' EXIT
  display=$("$wine_run" --prefix "$prefix" --display)
  hold_desktop
}

# Wine closes the desktop, and its explorer process ends, soon after the last windowed program
# ends; in the slow emulated machine a fresh explorer often misses Wine's start-up deadline and
# the program that asked for it gets no window at all (and ends). A program kept open holds the
# desktop for the test: started again until its window shows, since a late explorer is up for the
# next try.
hold_desktop() {
  local holder=""
  for _ in $(seq 100); do
    if [ -z "$holder" ] || ! kill -0 "$holder" 2>/dev/null; then
      wine_in notepad </dev/null >/dev/null 2>&1 &
      holder=$!
    fi
    [ -n "$(x search --name 'Notepad' 2>/dev/null)" ] && return 0
    sleep 2
  done
  echo "note: the desktop holder has shown no window yet" >&2
}

saver_cleanup() {
  # A screensaver left running keeps the test's output open, and the test would never end.
  [ -z "${saver_image:-}" ] || wine_in taskkill /f /im "$saver_image" >/dev/null 2>&1 || true
  [ -z "${runner:-}" ] || kill "$runner" 2>/dev/null || true
  wine_in taskkill /f /im notepad.exe >/dev/null 2>&1 || true
  rm -rf "$work"
}

wine_in() { "$wine_run" --prefix "$prefix" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

windows_path() { WINEPREFIX="$prefix/wineprefix" winepath -w "$1" 2>/dev/null; }

readonly flash_key='HKLM\Software\Classes\CLSID\{D27CDB6E-AE6D-11CF-96B8-444553540000}'

register_standin() {
  wine_in reg add "$flash_key\\InprocServer32" /ve /d "$(windows_path "$standin")" /f >/dev/null
  wine_in reg add "$flash_key\\InprocServer32" /v ThreadingModel /d Apartment /f >/dev/null
}

unregister_standin() { wine_in reg delete "$flash_key" /f >/dev/null 2>&1 || true; }

# build_saver OUT.scr [fixture options...]
build_saver() {
  local out=$1
  shift
  wine_in "$fixture" "$out" --stub "$saverstub" "$@" >"$work/fixture.out" 2>&1 ||
    { cat "$work/fixture.out" >&2; fail "could not build $out"; }
}

# start_saver SCR ARGS...: runs it in the background; its exit code lands in $work/status.
start_saver() {
  rm -f "$log" "$work/status"
  saver_image=$(basename "$1")
  ( status=0; wine_in "$@" || status=$?; echo $status >"$work/status" ) &
  runner=$!
}

saver_ended() { [ -f "$work/status" ]; }

# wait_for TEXT [SECONDS]: until the stand-in logged a line containing TEXT.
wait_for() {
  local ticks=$(( ${2:-120} * 10 ))
  for _ in $(seq "$ticks"); do
    grep -qF -- "$1" "$log" 2>/dev/null && return 0
    saver_ended && break
    sleep 0.1
  done
  grep -qF -- "$1" "$log" 2>/dev/null && return 0
  echo "control log:" >&2; cat "$log" >&2 2>/dev/null || echo "  (none)" >&2
  saver_ended && echo "the screensaver ended with status $(cat "$work/status")" >&2
  fail "the control never logged '$1'"
}

# wait_end SECONDS: true when the screensaver ended within that time.
wait_end() {
  for _ in $(seq $(( $1 * 10 ))); do
    saver_ended && { wait "$runner" 2>/dev/null || true; runner="" saver_image=""; return 0; }
    sleep 0.1
  done
  return 1
}

# stop_saver NAME.scr: ends a screensaver that is still running.
stop_saver() {
  wine_in taskkill /f /im "$1" >/dev/null 2>&1 || true
  wait "$runner" 2>/dev/null || true
  runner="" saver_image=""
}

pixel_at() {
  import -display "$display" -window root "$work/screen.png"
  convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:
}

x() { DISPLAY="$display" xdotool "$@"; }
