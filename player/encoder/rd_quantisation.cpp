/*
 * Lowers quantised DCT levels wherever the bits saved, weighed by lambda, outweigh the squared
 * error added. Each sweep walks the nonzero levels from the end of the scan back, tries one step
 * lower and zero, and keeps whichever costs least; a level never grows or changes sign.
 */
#include "player/encoder/rd_quantisation.h"

#include <cstdlib>

#include "player/codec/scan_tables.h"
#include "player/encoder/coefficient_writer.h"
#include "player/encoder/forward_dct.h"

namespace vx {

namespace {

// The second sweep re-weighs each level against the bit count left by the first.
constexpr int kSweeps = 2;

}  // namespace

void ReduceLevels(const float a[64], const int32_t factors[64], double lambda,
                  int16_t coefficients[64]) {
  double weight[64];  // squared error per unit of level, squared
  for (int k = 1; k < 64; ++k) {
    const double step = CoefficientStep(factors, k);
    weight[k] = step * step;
  }
  double bits = double(DctCoefficientBits(coefficients));
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (int s = 63; s >= 1; --s) {
      const int k = kCoefficientScan[s];
      const int level = coefficients[k];
      if (level == 0) continue;
      const int magnitude = std::abs(level), sign = level < 0 ? -1 : 1;
      // The unquantised magnitude in level units, so the errors below compare levels directly.
      const double wanted = std::abs(a[k] * 2048.0 / factors[k]);
      const double kept_error = (wanted - magnitude) * (wanted - magnitude);
      double best_change = 0, best_bits = bits;
      int best = magnitude;
      const int lowers[2] = {magnitude - 1, 0};
      // At magnitude 1 the only lower level is 0, so just one try.
      for (int c = 0; c < (magnitude > 1 ? 2 : 1); ++c) {
        const int lower = lowers[c];
        coefficients[k] = int16_t(sign * lower);
        const double lower_bits = double(DctCoefficientBits(coefficients));
        const double change = ((wanted - lower) * (wanted - lower) - kept_error) * weight[k] +
                              lambda * (lower_bits - bits);
        // Only a net saving (negative change) replaces the kept level.
        if (change < best_change) best_change = change, best = lower, best_bits = lower_bits;
      }
      coefficients[k] = int16_t(sign * best);
      bits = best_bits;
    }
  }
}

}  // namespace vx
