/*
 * Derives an audio track's frame layout. The frame length comes from the sample rate, and the
 * transform length and count come from the variant. Each transform's coefficients are split into
 * bands by scaling a fixed table of band edges in hertz from the track's half rate onto half the
 * transform length, counted in coefficient pairs. The quantiser table is built once, on first use,
 * and each code step multiplies the quantiser by the same factor.
 */
#include "player/codec/audio_layout.h"

#include <array>
#include <cmath>

namespace vx {
namespace {

constexpr uint32_t kBandEdgesHz[kAudioMaxBands] = {
    0,    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480, 1720,
    2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500};

uint32_t FrameLengthFor(uint32_t sample_rate) {
  if (sample_rate >= 44100) return 2048;
  if (sample_rate >= 22050) return 1024;
  return 512;
}

std::array<float, kAudioQuantiserCodes> BuildQuantisers() {
  std::array<float, kAudioQuantiserCodes> table;
  for (uint32_t code = 0; code < kAudioQuantiserCodes; ++code) {
    table[code] = static_cast<float>(std::exp(0.15289164787221953823 * code));
  }
  return table;
}

}  // namespace

AudioVariant AudioVariantOfFormat(uint32_t format_word) {
  const bool dct = (format_word & 0x10000000u) != 0 && (format_word & 0x80000000u) == 0;
  return dct ? AudioVariant::kDct : AudioVariant::kRdft;
}

AudioLayout ComputeAudioLayout(uint32_t sample_rate, uint32_t channels, AudioVariant variant) {
  AudioLayout layout;
  layout.channels = channels;
  layout.variant = variant;
  layout.frame_length = FrameLengthFor(sample_rate);
  const bool rdft = variant == AudioVariant::kRdft;
  layout.transform_length = rdft ? channels * layout.frame_length : layout.frame_length;
  layout.transforms = rdft ? 1 : channels;

  // In the RDFT variant the channels share one spectrum, so its bands span R x C.
  const uint64_t band_rate = uint64_t{sample_rate} * (rdft ? channels : 1);
  // Half the band rate, rounded up. Only bands whose lower edge lies below it exist: at 22,050 Hz
  // mono the half rate is 11,025, which keeps the edges up to 9500 Hz, 23 bands in all.
  const uint64_t half_rate = (band_rate + 1) / 2;
  uint32_t bands = 0;
  while (bands < kAudioMaxBands && kBandEdgesHz[bands] < half_rate) ++bands;
  layout.band_count = bands;

  const uint32_t half_length = layout.transform_length / 2;
  for (uint32_t band = 0; band < bands; ++band) {
    // At 44,100 Hz mono (half length 1024, half rate 22,050), the 1080 Hz edge starts at pair
    // 1,105,920 / 22,050 = 50. Band 0 comes out as 0 and is raised to 1, so coefficients 0 and 1
    // belong to no band.
    const uint64_t start = uint64_t{half_length} * kBandEdgesHz[band] / half_rate;
    layout.band_starts[band] = start < 1 ? 1 : static_cast<uint32_t>(start);
  }
  layout.band_starts[bands] = half_length;
  // For 2048 coefficients, 2 / sqrt(2048) is about 0.0442.
  layout.output_scale = static_cast<float>(2.0 / std::sqrt(double(layout.transform_length)));
  return layout;
}

float AudioQuantiser(uint32_t code) {
  static const std::array<float, kAudioQuantiserCodes> table = BuildQuantisers();
  return table[code < kAudioQuantiserCodes ? code : kAudioQuantiserCodes - 1];
}

}  // namespace vx
