// Dequantisation and the integer 8x8 inverse DCT. All arithmetic is signed 32-bit
// and wraps; samples are (y + 127) >> 8 of the row pass and are not clamped.
#pragma once

#include <cstdint>

namespace vx {

// coefficients: 64 values in raster order; factors: a quantiser table.
// samples: the 64 results in raster order, before any storing rule.
void InverseDct(const int16_t coefficients[64], const int32_t factors[64], int32_t samples[64]);

}  // namespace vx
