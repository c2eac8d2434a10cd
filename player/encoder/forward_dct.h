// Forward transform matched to the decoder's integer inverse DCT, and the
// quantisation into the coefficients that the stream carries.
//
//   float a[64];
//   ForwardDct(difference, a);                      // a: what dequantisation must give
//   QuantiseDct(a, IntraQuantiser(q), 0.3f, coefficients);
#pragma once

#include <cstdint>

namespace vx {

// `samples` (raster order) to the values a[k] that, put through the inverse DCT as
// dequantised coefficients, give `samples` back up to rounding.
void ForwardDct(const int16_t samples[64], float a[64]);

// coefficient[k] = a[k] / (factor[k] / 2048), rounded towards zero by `deadzone`
// (0.5 rounds to nearest); magnitudes limited to what the stream carries. The DC
// value (position 0) is rounded to nearest.
void QuantiseDct(const float a[64], const int32_t factors[64], float deadzone,
                 int16_t coefficients[64]);

// The size in the orthonormal transform domain of one step of each coefficient of a
// quantiser table, averaged over the AC positions: what the choice of modes weighs
// rate against.
double QuantiserStep(const int32_t factors[64]);
// The same for the coefficient at raster position k alone.
double CoefficientStep(const int32_t factors[64], int k);

}  // namespace vx
