/*
 * Parses one transform's coefficients from the frame's bits: two raw 29-bit floats, then one 8-bit
 * quantiser code per band, then runs of 8 x units coefficients, each run with its own 4-bit value
 * width. A run of width 0 leaves its coefficients at zero but still moves through the bands it
 * spans. In any other run, each nonzero magnitude is followed by a sign bit and is scaled by the
 * quantiser of the band it lies in. Every read is checked, so a truncated packet stops cleanly.
 */
#include "player/codec/audio_coefficients.h"

#include <cmath>

namespace vx {

float AudioFloat29(uint32_t field) {
  const int exponent = static_cast<int>(field & 31);
  const uint32_t mantissa = (field >> 5) & 0x7FFFFF;
  // Example: exponent 24 and mantissa 3 give 3 x 2^1 = 6.
  const float magnitude = std::ldexp(static_cast<float>(mantissa), exponent - 23);
  return (field >> 28) & 1 ? -magnitude : magnitude;
}

namespace {

bool ReadCoefficients(AudioFrameBits& bits, const AudioLayout& layout, float* coefficients) {
  uint32_t field;
  // Coefficients 0 and 1 are stored directly, so run decoding starts at index 2.
  for (int i = 0; i < 2; ++i) {
    if (!bits.Read(29, field)) return false;
    coefficients[i] = AudioFloat29(field);
  }
  float quantisers[kAudioMaxBands];
  for (uint32_t band = 0; band < layout.band_count; ++band) {
    if (!bits.Read(8, field)) return false;
    quantisers[band] = AudioQuantiser(field);
  }

  // band_starts[band_count] is N/2, so the band search never passes the last band.
  const uint32_t length = layout.transform_length;
  const uint32_t* starts = layout.band_starts;
  float quantiser = 0;
  uint32_t next_band = 0;
  uint32_t j = 2;
  while (j < length) {
    uint32_t long_run, units = 1, width;
    if (!bits.Read(1, long_run)) return false;
    if (long_run) {
      uint32_t code;
      if (!bits.Read(4, code)) return false;
      units = kAudioRunLengths[code];
    }
    // Runs are clipped at the transform length: 64 units, which is 512 coefficients, starting at j
    // = 4000 in a 4096-coefficient transform end at 4096.
    const uint32_t run_end = j + 8 * units < length ? j + 8 * units : length;
    if (!bits.Read(4, width)) return false;
    if (width == 0) {
      while (2 * starts[next_band] < run_end) quantiser = quantisers[next_band++];
      j = run_end;
      continue;
    }
    for (; j < run_end; ++j) {
      if (j == 2 * starts[next_band]) quantiser = quantisers[next_band++];
      uint32_t magnitude, negative;
      if (!bits.Read(width, magnitude)) return false;
      // A zero magnitude has no sign bit, and its coefficient keeps the 0 the caller cleared.
      if (magnitude == 0) continue;
      if (!bits.Read(1, negative)) return false;
      const float value = static_cast<float>(magnitude) * quantiser;
      coefficients[j] = negative ? -value : value;
    }
  }
  return true;
}

}  // namespace

// On a local copy of the bits, which stays in registers.
bool ReadAudioCoefficients(AudioFrameBits& stream, const AudioLayout& layout, float* coefficients) {
  AudioFrameBits bits = stream;
  const bool complete = ReadCoefficients(bits, layout, coefficients);
  stream = bits;
  return complete;
}

}  // namespace vx
