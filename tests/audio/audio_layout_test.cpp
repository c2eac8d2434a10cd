/*
 * Checks the audio layout helpers against hand-computed tables. ComputeAudioLayout's frame and
 * transform lengths, band table and derived value counts are checked for fixed rate, channel and
 * variant cases, and its band starts are checked to rise at every seventh rate up to 0xFFFF. Two
 * smaller tests check AudioVariantOfFormat on three format words and a few AudioQuantiser codes.
 */
#include "player/codec/audio_layout.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// One expected layout. In every row overlap_values is channels × frame_length / 16 (22,050 Hz
// mono: 1024 / 16 = 64), and transform_length is twice frame_length only in the stereo RDFT row.
struct LayoutCase {
  uint32_t rate;
  uint32_t channels;
  AudioVariant variant;
  uint32_t frame_length;
  uint32_t transform_length;
  uint32_t band_count;
  uint32_t last_band_start;  // start of band band_count - 1
  uint32_t overlap_values;
};

TEST(AudioLayout, FrameAndBandShapes) {
  const LayoutCase cases[] = {
      // 12000 is the first edge at or above 11025; start 22 = 512 x 9500 / 11025.
      {22050, 1, AudioVariant::kRdft, 1024, 1024, 23, 441, 64},
      // R' = 88200 puts no edge at or above 44100; start 24 = 2048 x 15500 / 44100.
      {44100, 2, AudioVariant::kRdft, 2048, 4096, 25, 719, 256},
      {44100, 2, AudioVariant::kDct, 2048, 2048, 25, 1024 * 15500 / 22050, 256},
      {44100, 1, AudioVariant::kRdft, 2048, 2048, 25, 1024 * 15500 / 22050, 128},
      {11025, 1, AudioVariant::kDct, 512, 512, 20, 256 * 5300 / 5513, 32},
      {22050, 2, AudioVariant::kDct, 1024, 1024, 23, 512 * 9500 / 11025, 128},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    const AudioLayout layout = ComputeAudioLayout(c.rate, c.channels, c.variant);
    EXPECT_EQ(layout.frame_length, c.frame_length);
    EXPECT_EQ(layout.transform_length, c.transform_length);
    EXPECT_EQ(layout.band_count, c.band_count);
    EXPECT_EQ(layout.band_starts[0], 1u);
    // The table holds band_count + 1 entries: only the last band's start is checked here, and the
    // entry after it closes the last band.
    EXPECT_EQ(layout.band_starts[c.band_count - 1], c.last_band_start);
    // Band starts count coefficient pairs, so the closing entry is half the transform length: 2048
    // for the 4096-long stereo RDFT transform.
    EXPECT_EQ(layout.band_starts[c.band_count], c.transform_length / 2);
    EXPECT_EQ(layout.overlap_values(), c.overlap_values);
    // Delivered values are fifteen sixteenths of a frame's values: 22,050 Hz mono gives 1 × 1024 ×
    // 15 / 16 = 960, the figure the packet tests use.
    EXPECT_EQ(layout.delivered_values(), c.channels * c.frame_length * 15 / 16);
  }
}

// The sweep starts at rate 0 and covers both channel counts and both variants.
TEST(AudioLayout, BandStartsRiseStrictlyForEveryRate) {
  // The band switch inside a run relies on no two bands starting together.
  for (uint32_t rate = 0; rate <= 0xFFFF; rate += 7) {
    for (uint32_t channels = 1; channels <= 2; ++channels) {
      for (AudioVariant variant : {AudioVariant::kRdft, AudioVariant::kDct}) {
        const AudioLayout layout = ComputeAudioLayout(rate, channels, variant);
        for (uint32_t band = 0; band < layout.band_count; ++band) {
          // ASSERT stops at the first pair of bands that start together or fall, and the streamed
          // rate names the failing layout.
          ASSERT_LT(layout.band_starts[band], layout.band_starts[band + 1]) << rate;
        }
      }
    }
  }
}

TEST(AudioLayout, VariantFromFormatWord) {
  // The kRdft cases set bit 31 of the word and the kDct case leaves it clear.
  EXPECT_EQ(AudioVariantOfFormat(0x10000000 | 44100), AudioVariant::kDct);
  EXPECT_EQ(AudioVariantOfFormat(0x90000000 | 44100), AudioVariant::kRdft);
  EXPECT_EQ(AudioVariantOfFormat(0x80000000 | 0x60000000), AudioVariant::kRdft);
}

TEST(AudioLayout, QuantiserTable) {
  EXPECT_EQ(AudioQuantiser(0), 1.0f);
  EXPECT_FLOAT_EQ(AudioQuantiser(1), 1.1651987f);
  EXPECT_FLOAT_EQ(AudioQuantiser(95), 2032357.0f);
  // A code far past 95 gives code 95's value.
  EXPECT_EQ(AudioQuantiser(200), AudioQuantiser(95));
}

}  // namespace
}  // namespace vx
