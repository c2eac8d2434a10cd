// Picks the quantiser code of each band from a quality target and quantises the
// coefficients with it.
#pragma once

#include <cstdint>

#include "player/codec/audio_layout.h"

namespace vx {

// Quality target: each band's quantisation noise sits about snr_db below the band's
// own energy, but never more than snr_db + kAudioQuietBandMarginDb below the whole
// transform's, so nearly silent bands cost next to nothing.
inline constexpr double kAudioQuietBandMarginDb = 20.0;

// Fills codes[0..band_count-1] for the coefficients of one transform.
void ChooseAudioBandCodes(const float* coefficients, const AudioLayout& layout, double snr_db,
                          uint8_t* codes);

// values[j] = coefficient j / its band's quantiser, rounded (j = 2..N-1).
void QuantiseAudioCoefficients(const float* coefficients, const AudioLayout& layout,
                               const uint8_t* codes, int32_t* values);

}  // namespace vx
