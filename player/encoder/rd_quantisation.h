// Rate-distortion quantisation of a block's DCT coefficients: levels are lowered
// where the bits they save are worth more than the error they add.
#pragma once

#include <cstdint>

namespace vx {

// `a`: the transform the levels were quantised from (ForwardDct); `coefficients`: the
// levels in raster order, position 0 (the DC value, sent elsewhere) left alone. Each
// non-zero level, from the last scan position back, is tried one step nearer zero and
// at zero; its rate is counted exactly by the coefficient writer, its error in the
// orthonormal transform domain. Two sweeps, as a level dropped late can make an
// earlier one cheaper.
void ReduceLevels(const float a[64], const int32_t factors[64], double lambda,
                  int16_t coefficients[64]);

}  // namespace vx
