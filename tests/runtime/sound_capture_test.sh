#!/usr/bin/env bash
# A movie's sound played by vxa play through a Windows driver (waveout or dsound) is
# found in what ALSA captured: after the leading silence, and resampled to the track's
# format, it correlates with the track as `vxa decode --wav` gives it, and the device
# was opened with the track's format. Nothing here is about timing: where the dummy
# sound card paces the output it plays in real time, elsewhere as fast as it is taken.
#   sound_capture_test.sh WINE_RUN PREFIX WRITE_SOUND_MOVIE_EXE VXA_EXE DEVICE
set -euo pipefail
wine_run=$1 prefix=$2 writer=$3 vxa=$4 device=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$wine_run" --prefix "$prefix" "$writer" "$work/movie.vxa"
"$wine_run" --prefix "$prefix" "$vxa" decode "$work/movie.vxa" --wav "$work/decoded.wav"
"$wine_run" --prefix "$prefix" --capture "$work/capture.wav" "$vxa" play "$work/movie.vxa" \
  --sound "$device" --summary | tr -d '\r' | tee "$work/play.txt"
sleep 1  # the file plugin finishes its header once the device is closed
[ -s "$work/capture.wav" ] || { echo "nothing was captured" >&2; exit 1; }

# Wine's mixer may convert what the device was given, so the format the driver opened
# the device with is checked where vxa play reports it: the track's own.
rate=$(soxi -r "$work/decoded.wav")
channels=$(soxi -c "$work/decoded.wav")
grep -qx "sound output *$rate Hz, $channels channels\\?, 16 bits" "$work/play.txt" ||
  { echo "the device was not opened with the track's format ($rate Hz, $channels channels, 16 bits)" >&2; exit 1; }

source "$here/../harness/capture_input.sh"
capture_input "$work/capture.wav" "$work"
soxi "$work/capture.wav" | grep -E "Channels|Sample Rate|Precision|Duration"
sox "${input[@]}" -t raw -e signed-integer -b 16 -r "$rate" -c "$channels" "$work/captured.raw"
sox "$work/decoded.wav" -t raw -e signed-integer -b 16 "$work/decoded.raw"
python3 "$here/compare_pcm.py" "$work/decoded.raw" "$work/captured.raw" "$channels"
echo "$device: the captured sound matches the decoded track"
