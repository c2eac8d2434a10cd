// Picks the quantiser code of each band from a quality target and quantises the
// coefficients with it.
#pragma once

#include <cstdint>

#include "player/codec/audio_layout.h"

namespace vx {

// Quality target: the quantisation noise of every band sits snr_db below the mean
// energy of the whole transform. Equal noise in every band spends the bits where they
// buy the most signal-to-noise ratio; bands quieter than that noise cost next to nothing.
// Fills codes[0..band_count-1] for the coefficients of one transform.
void ChooseAudioBandCodes(const float* coefficients, const AudioLayout& layout, double snr_db,
                          uint8_t* codes);

// values[j] = coefficient j / its band's quantiser, rounded (j = 2..N-1).
void QuantiseAudioCoefficients(const float* coefficients, const AudioLayout& layout,
                               const uint8_t* codes, int32_t* values);

}  // namespace vx
