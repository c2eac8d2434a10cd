#!/usr/bin/env bash
# A movie's sound played by vxa play through a Windows driver (waveout or dsound) is
# found in what ALSA captured: resampled to the track's format, every piece of the track
# as `vxa decode --wav` gives it is found there in order (compare_pcm.py), and the
# device was opened with the track's format. With --player the movie is played by the
# player itself (vexaplay.exe: DirectSound, or waveOut with /Z) in its window, which tells
# neither the device's format nor its resyncs.
# Nothing here is about timing: where the dummy sound card paces the output it plays in
# real time, elsewhere as fast as it is taken. A run that the machine disturbed plays
# again, at most five times: when ALSA reports underruns (the emulated machine left Wine's
# mixer behind, and the capture itself lost or gained pieces) or the player resynchronised
# its sound (it fell so far behind that it dropped the sound that was due, as it should).
# An undisturbed run must match.
#   sound_capture_test.sh WINE_RUN PREFIX WRITE_SOUND_MOVIE_EXE VXA_EXE DEVICE [--player EXE]
set -euo pipefail
wine_run=$1 prefix=$2 writer=$3 vxa=$4 device=$5 player=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# A failed run's files stay beside the test, for listening to what was captured.
keep_on_failure() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    # File by file through cat: inside the emulated machine cp copies nothing from its
    # own /tmp to the shared file system.
    local kept="failed-capture-${player:+player-}$device" file
    rm -rf "$kept" && mkdir "$kept"
    for file in "$work"/*; do cat "$file" >"$kept/${file##*/}"; done
    echo "the files of this run are in $PWD/$kept" >&2
  fi
  [ -z "$player" ] || "$wine_run" --prefix "$prefix" taskkill /f /im notepad.exe >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap keep_on_failure EXIT
source "$here/../harness/capture_input.sh"
if [ -n "$player" ]; then
  # The player needs a desktop for its window: held open as in the player's own tests.
  source "$here/../flash_standin/saver_test_lib.sh"
  display=$("$wine_run" --prefix "$prefix" --display)
  hold_desktop
fi

"$wine_run" --prefix "$prefix" "$writer" "$work/movie.vxa"
"$wine_run" --prefix "$prefix" "$vxa" decode "$work/movie.vxa" --wav "$work/decoded.wav"
rate=$(soxi -r "$work/decoded.wav")
channels=$(soxi -c "$work/decoded.wav")
sox "$work/decoded.wav" -t raw -e signed-integer -b 16 "$work/decoded.raw"
if [ -n "$player" ]; then
  # The player ends a movie once its last frame's time is up and stops the sound device at
  # once: what the output path still held then (Wine's buffers and ALSA's, some hundreds of
  # milliseconds) is never played. So the track's last 750 ms are not looked for.
  bytes=$(stat -c %s "$work/decoded.raw")
  head -c $((bytes - rate * 3 / 4 * channels * 2)) "$work/decoded.raw" >"$work/expected.raw"
  mv "$work/expected.raw" "$work/decoded.raw"
fi

# play: plays the movie once into the capture; its output lands in play.txt and play.err.
play() {
  local program=("$vxa" play "$work/movie.vxa" --sound "$device" --summary)
  # /J: playing on when the window is not the active one.
  if [ -n "$player" ]; then
    program=("$player" "$(windows_path "$work/movie.vxa")" /J)
    [ "$device" = waveout ] && program+=(/Z)
  fi
  # Before the machine's other programs (Xvfb, Wine's server): inside the emulated machine
  # Wine's sound mixer then falls behind and underruns ALSA about half as often.
  nice -n -10 "$wine_run" --prefix "$prefix" --capture "$work/capture.wav" "${program[@]}" \
    2>"$work/play.err" | tr -d '\r' | tee "$work/play.txt"
}

# play_and_compare: plays the movie once and compares what was captured; a fault other
# than a mismatch ends the test (it runs where `set -e` does not hold).
play_and_compare() {
  rm -f "$work/capture.wav" "$work/compare.txt"
  local status=0
  play || status=$?
  cat "$work/play.err" >&2
  [ "$status" -eq 0 ] || { echo "the movie's play failed (status $status)" >&2; exit 1; }
  sleep 1  # the file plugin finishes its header once the device is closed
  [ -s "$work/capture.wav" ] || { echo "nothing was captured" >&2; exit 1; }
  if [ -n "$player" ]; then
    # The player tells nothing, but the capture shows the driver: Wine's DirectSound mixer
    # plays 32-bit float, waveOut the track's own 16 bits.
    local bits=16
    [ "$device" = dsound ] && bits=32
    [ "$(soxi -b "$work/capture.wav")" = "$bits" ] ||
      { echo "the capture is not of $bits bits: the player did not play through $device" >&2; exit 1; }
  else
    # Wine's mixer may convert what the device was given, so the format the driver opened
    # the device with is checked where vxa play reports it: the track's own.
    grep -qx "sound output *$rate Hz, $channels channels\\?, 16 bits" "$work/play.txt" ||
      { echo "the device was not opened with the track's format ($rate Hz, $channels channels, 16 bits)" >&2; exit 1; }
  fi
  capture_input "$work/capture.wav" "$work"
  soxi "$work/capture.wav" | grep -E "Channels|Sample Rate|Precision|Duration"
  sox "${input[@]}" -t raw -e signed-integer -b 16 -r "$rate" -c "$channels" "$work/captured.raw"
  "$here/compare_pcm.py" "$work/decoded.raw" "$work/captured.raw" "$channels" |
    tee "$work/compare.txt"
}

for attempt in 1 2 3 4 5; do  # the emulated machine disturbs a run now and then
  play_and_compare && { echo "$device: the captured sound matches the decoded track"; exit 0; }
  underruns=$(grep -c "underrun occurred" "$work/play.err" || true)
  resyncs=$(sed -n 's/^sound resyncs *//p' "$work/play.txt")
  # The player reports no resyncs; silence it inserted into the capture shows one.
  silence=$(sed -n 's/.*, \([0-9]*\) sample frames of inserted silence.*/\1/p' "$work/compare.txt" 2>/dev/null)
  [ "$underruns" -gt 0 ] || [ "${resyncs:-0}" -gt 0 ] || [ "${silence:-0}" -gt 0 ] || exit 1
  echo "attempt $attempt was disturbed ($underruns ALSA underruns, ${resyncs:-0} sound resyncs," \
    "${silence:-0} sample frames of inserted silence)" >&2
done
exit 1
