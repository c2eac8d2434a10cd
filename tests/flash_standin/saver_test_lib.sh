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
  open_nap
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

# Waiting costs: inside the emulated machine each program started takes 50-150 ms of a processor
# that the program under test needs, and the loops below wait in steps of 100 ms. So they use the
# shell's own commands only: a timed read from a pipe that nobody writes to sleeps, and a read of
# the whole file finds a text in it.
open_nap() {
  mkfifo "$work/nap"
  exec {nap_fd}<>"$work/nap"
}
nap() { read -rt "$1" -u "$nap_fd" || true; }
# file_has TEXT FILE
file_has() {
  local content=""
  [ -f "$2" ] && { IFS= read -rd '' content <"$2" || true; }
  [[ "$content" == *"$1"* ]]
}

wine_in() { "$wine_run" --prefix "$prefix" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The Windows name of a file here: drive Z: is the root of the file system in every prefix.
# Worked out here, since a winepath run costs seconds inside the emulated machine.
windows_path() {
  local path=$1
  [ "${path#/}" != "$path" ] || path=$PWD/$path
  printf 'Z:%s\n' "${path//\//\\}"
}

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
  local ticks=$(( ${2:-120} * 10 )) tick
  for ((tick = 0; tick < ticks; tick++)); do
    file_has "$1" "$log" && return 0
    saver_ended && break
    nap 0.1
  done
  file_has "$1" "$log" && return 0
  echo "control log:" >&2; cat "$log" >&2 2>/dev/null || echo "  (none)" >&2
  saver_ended && echo "the screensaver ended with status $(cat "$work/status")" >&2
  fail "the control never logged '$1'"
}

# wait_end SECONDS: true when the screensaver ended within that time.
wait_end() {
  local tick
  for ((tick = 0; tick < $1 * 10; tick++)); do
    saver_ended && { wait "$runner" 2>/dev/null || true; runner="" saver_image=""; return 0; }
    nap 0.1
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
