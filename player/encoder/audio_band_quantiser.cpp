/*
 * Chooses one quantiser code per band from a target signal-to-noise ratio, then divides each
 * coefficient by its band's quantiser. ChooseAudioBandCodes must fill the codes before
 * QuantiseAudioCoefficients reads them. Both functions take the band edges from the same layout.
 */
#include "player/encoder/audio_band_quantiser.h"

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

constexpr double kQuantiserStep = 0.15289164787221953823;  // ln Q(v + 1) - ln Q(v)
constexpr double kLargestMagnitude = 32767;                // 15-bit width limit

struct Band {
  uint32_t begin;
  uint32_t end;
};

Band BandAt(const AudioLayout& layout, uint32_t band) {
  // The doubled band starts give coefficient indices. band_starts must hold band_count + 1
  // entries.
  return {2 * layout.band_starts[band], 2 * layout.band_starts[band + 1]};
}

}  // namespace

void ChooseAudioBandCodes(const float* coefficients, const AudioLayout& layout, double snr_db,
                          uint8_t* codes) {
  const uint32_t length = layout.transform_length;
  double total_energy = 0;
  for (uint32_t j = 2; j < length; ++j) total_energy += double(coefficients[j]) * coefficients[j];
  // The mean divides by length - 2, so transform_length must be larger than 2.
  const double noise = total_energy / (length - 2) / std::pow(10.0, snr_db / 10);
  // A uniform quantiser of step q leaves noise q^2 / 12.
  const double step = std::sqrt(12 * noise);
  // The code that the noise step alone would give: a step of 10 gives floor(2.302585 / 0.152892) =
  // 15. A step of 1 or less gives code 0.
  const int code_for_noise =
      step > 1 ? static_cast<int>(std::floor(std::log(step) / kQuantiserStep)) : 0;

  for (uint32_t band = 0; band < layout.band_count; ++band) {
    const Band range = BandAt(layout, band);
    double peak = 0;
    for (uint32_t j = range.begin; j < range.end; ++j) {
      peak = std::max(peak, std::fabs(double(coefficients[j])));
    }
    // Every band starts from the same noise-derived code, and only loud bands move above it.
    int code = std::clamp(code_for_noise, 0, int(kAudioQuantiserCodes) - 1);
    // Raises the code until the band's rounded peak fits in the largest magnitude. The last code
    // is kept even if the peak still does not fit, and QuantiseAudioCoefficients then clamps.
    while (code < int(kAudioQuantiserCodes) - 1 &&
           peak / AudioQuantiser(code) + 0.5 > kLargestMagnitude) {
      ++code;
    }
    codes[band] = static_cast<uint8_t>(code);
  }
}

void QuantiseAudioCoefficients(const float* coefficients, const AudioLayout& layout,
                               const uint8_t* codes, int32_t* values) {
  for (uint32_t band = 0; band < layout.band_count; ++band) {
    const Band range = BandAt(layout, band);
    const double quantiser = AudioQuantiser(codes[band]);
    for (uint32_t j = range.begin; j < range.end; ++j) {
      const double value = std::round(coefficients[j] / quantiser);
      // Values beyond ±32767 are clamped, which happens only when the last code was reached.
      values[j] = static_cast<int32_t>(std::clamp(value, -kLargestMagnitude, kLargestMagnitude));
    }
  }
}

}  // namespace vx
