#!/usr/bin/env bash
# The start-up figure of the screensaver under Wine: from process start to the Movie property
# being set, for a screensaver carrying a 20 MiB movie (the file is larger by the stub, so the
# figure bounds that of a 20 MiB file), measured by the stand-in control (which logs the time
# since its process was created when it receives the Movie property). Prints one line per run.
#   bench/stub/saver_startup_figure.sh BUILD_DIR [RUNS]
# On a host that runs Wine only inside the emulated machine, run it there in one boot:
#   scripts/guest-run -- bench/stub/saver_startup_figure.sh build/win32 3
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# Absolute: Wine is given the stand-in control's path to register.
build=$(cd "${1:?usage: saver_startup_figure.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
tests="$build/tests/flash_standin"
source "$root/tests/flash_standin/saver_test_lib.sh"
"$root/scripts/wine-run" --prefix "$build/wine" --start >/dev/null
saver_setup "$root/scripts/wine-run" "$build/wine" "$build/bin/saverstub.exe" \
  "$tests/flash_standin.dll" "$tests/saver_fixture.exe" "$tests/box_helper.exe" \
  "$tests/preview_host.exe" "$tests/fake_installer.exe"
register_standin
scr="$work/figure.scr"
build_saver "$scr" --compressed --padding $((20 << 20))
echo "screensaver: $(stat -c %s "$scr") bytes"
for run in $(seq "$runs"); do
  start_saver "$scr" /s
  wait_for MovieSetAfterMs= 900  # minutes inside the emulated machine
  echo "run $run: Movie set $(grep -o 'MovieSetAfterMs=[0-9]*' "$log" | cut -d= -f2) ms after process start"
  stop_saver figure.scr
done
