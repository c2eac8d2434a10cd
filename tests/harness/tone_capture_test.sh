#!/usr/bin/env bash
# Half a second of 1 kHz played by a Windows program through the given device
# (waveout or dsound) is found in the sound captured from ALSA's default device.
#   tone_capture_test.sh WINE_RUN PREFIX PLAY_TONE_EXE DEVICE
set -euo pipefail
wine_run=$1 prefix=$2 program=$3 device=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$wine_run" --prefix "$prefix" --capture "$work/capture.wav" "$program" "$device"
# Let the ALSA file plugin finish its header once the device is closed.
sleep 1
[ -s "$work/capture.wav" ] || { echo "nothing was captured" >&2; exit 1; }
# Wine's DirectSound mixer plays 32-bit float, which ALSA's file plugin labels as
# 32-bit integer PCM: read such captures as raw floats behind the 44-byte header.
input=("$work/capture.wav")
if [ "$(soxi -b "$work/capture.wav")" = 32 ]; then
  tail -c +45 "$work/capture.wav" >"$work/capture.raw"
  input=(-t raw -e floating-point -b 32 -c "$(soxi -c "$work/capture.wav")"
         -r "$(soxi -r "$work/capture.wav")" "$work/capture.raw")
fi
# Only the band around the tone is measured: under a slow (emulated) machine the
# mixer can fall behind and leave short gaps, whose clicks would add zero crossings.
stats=$(sox "${input[@]}" -n remix 1 sinc 800-1200 stat 2>&1 || true)
echo "$stats"
frequency=$(awk -F: '/Rough   frequency/ {gsub(/ /, "", $2); print $2}' <<<"$stats")
rms=$(awk -F: '/RMS     amplitude/ {gsub(/ /, "", $2); print $2}' <<<"$stats")
length=$(awk -F: '/Length \(seconds\)/ {gsub(/ /, "", $2); print $2}' <<<"$stats")
awk -v f="$frequency" -v r="$rms" -v l="$length" 'BEGIN {
  ok = (f >= 950 && f <= 1050 && r > 0.05 && l >= 0.4);
  if (!ok) { printf "expected a 1 kHz tone of at least 0.4 s, got %s Hz, RMS %s, %s s\n", f, r, l > "/dev/stderr"; exit 1 }
}'
echo "$device tone: ok"
