#!/usr/bin/env bash
# A movie's sound played by vxa play through a Windows driver (waveout or dsound) is
# found in what ALSA captured: resampled to the track's format, every piece of the track
# as `vxa decode --wav` gives it is found there in order (compare_pcm.py), and the
# device was opened with the track's format. Nothing here is about timing: where the
# dummy sound card paces the output it plays in real time, elsewhere as fast as it is
# taken. A run that the machine disturbed plays again, at most three times: when ALSA
# reports underruns (the emulated machine left Wine's mixer behind, and the capture
# itself lost or gained pieces) or the player resynchronised its sound (it fell so far
# behind that it dropped the sound that was due, as it should). An undisturbed run
# must match.
#   sound_capture_test.sh WINE_RUN PREFIX WRITE_SOUND_MOVIE_EXE VXA_EXE DEVICE
set -euo pipefail
wine_run=$1 prefix=$2 writer=$3 vxa=$4 device=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# A failed run's files stay beside the test, for listening to what was captured.
keep_on_failure() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    # File by file through cat: inside the emulated machine cp copies nothing from its
    # own /tmp to the shared file system.
    local kept="failed-capture-$device" file
    rm -rf "$kept" && mkdir "$kept"
    for file in "$work"/*; do cat "$file" >"$kept/${file##*/}"; done
    echo "the files of this run are in $PWD/$kept" >&2
  fi
  rm -rf "$work"
}
trap keep_on_failure EXIT
source "$here/../harness/capture_input.sh"

"$wine_run" --prefix "$prefix" "$writer" "$work/movie.vxa"
"$wine_run" --prefix "$prefix" "$vxa" decode "$work/movie.vxa" --wav "$work/decoded.wav"
rate=$(soxi -r "$work/decoded.wav")
channels=$(soxi -c "$work/decoded.wav")
sox "$work/decoded.wav" -t raw -e signed-integer -b 16 "$work/decoded.raw"

# play_and_compare: plays the movie once and compares what was captured; a fault other
# than a mismatch ends the test (it runs where `set -e` does not hold).
play_and_compare() {
  rm -f "$work/capture.wav"
  local status=0
  "$wine_run" --prefix "$prefix" --capture "$work/capture.wav" "$vxa" play "$work/movie.vxa" \
    --sound "$device" --summary 2>"$work/play.err" | tr -d '\r' | tee "$work/play.txt" || status=$?
  cat "$work/play.err" >&2
  [ "$status" -eq 0 ] || { echo "vxa play failed (status $status)" >&2; exit 1; }
  sleep 1  # the file plugin finishes its header once the device is closed
  [ -s "$work/capture.wav" ] || { echo "nothing was captured" >&2; exit 1; }
  # Wine's mixer may convert what the device was given, so the format the driver opened
  # the device with is checked where vxa play reports it: the track's own.
  grep -qx "sound output *$rate Hz, $channels channels\\?, 16 bits" "$work/play.txt" ||
    { echo "the device was not opened with the track's format ($rate Hz, $channels channels, 16 bits)" >&2; exit 1; }
  capture_input "$work/capture.wav" "$work"
  soxi "$work/capture.wav" | grep -E "Channels|Sample Rate|Precision|Duration"
  sox "${input[@]}" -t raw -e signed-integer -b 16 -r "$rate" -c "$channels" "$work/captured.raw"
  "$here/compare_pcm.py" "$work/decoded.raw" "$work/captured.raw" "$channels"
}

for attempt in 1 2 3 4 5; do  # the emulated machine disturbs a run now and then
  play_and_compare && { echo "$device: the captured sound matches the decoded track"; exit 0; }
  underruns=$(grep -c "underrun occurred" "$work/play.err" || true)
  resyncs=$(sed -n 's/^sound resyncs *//p' "$work/play.txt")
  [ "$underruns" -gt 0 ] || [ "${resyncs:-0}" -gt 0 ] || exit 1
  echo "attempt $attempt was disturbed ($underruns ALSA underruns, ${resyncs:-0} sound resyncs)" >&2
done
exit 1
