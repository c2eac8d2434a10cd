// Reads the coefficients of one transform: two 29-bit floats, the band quantisers and
// the runs of quantised values.
#pragma once

#include "player/codec/audio_frame_bits.h"
#include "player/codec/audio_layout.h"

namespace vx {

// Fills coefficients[0..N-1], which the caller has cleared. Returns false when the packet
// ran out; coefficients not reached stay 0, including one cut between value and sign.
bool ReadAudioCoefficients(AudioFrameBits& bits, const AudioLayout& layout, float* coefficients);

// Value of a 29-bit float: bits 0-4 exponent e, 5-27 mantissa m, 28 sign; m x 2^(e - 23).
float AudioFloat29(uint32_t field);

}  // namespace vx
