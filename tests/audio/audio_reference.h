// Slow, direct double-precision evaluation of the audio decoder's formulas, to check
// the fast single-precision path against.
#pragma once

#include <cstdint>
#include <vector>

#include "player/codec/audio_layout.h"

namespace vx {

// The interleaved 16-bit values of one frame before any cross-fade, from the
// coefficients of each of its transforms.
std::vector<int16_t> ReferenceAudioFrame(const AudioLayout& layout,
                                         const std::vector<std::vector<double>>& coefficients);

}  // namespace vx
