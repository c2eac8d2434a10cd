# Sourced by the capture tests: capture_input CAPTURE.wav WORKDIR sets `input` to the
# sox input arguments that read the capture. Wine's DirectSound mixer plays 32-bit
# float, which ALSA's file plugin labels as 32-bit integer PCM: such captures are read
# as raw floats behind the 44-byte header.
capture_input() {
  local capture=$1 work=$2
  input=("$capture")
  if [ "$(soxi -b "$capture")" = 32 ]; then
    tail -c +45 "$capture" >"$work/capture.raw"
    input=(-t raw -e floating-point -b 32 -c "$(soxi -c "$capture")" -r "$(soxi -r "$capture")"
           "$work/capture.raw")
  fi
}
