#include "player/codec/audio_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "player/codec/audio_coefficients.h"
#include "tests/audio/audio_reference.h"
#include "tests/audio/audio_test_frames.h"
#include "player/encoder/audio_encoder.h"
#include "player/encoder/bit_writer.h"

namespace vx {
namespace {

struct Config {
  uint32_t rate;
  uint32_t channels;
  AudioVariant variant;
};

std::vector<int16_t> Valid(const AudioFrameOutput& frame) {
  return {frame.samples, frame.samples + frame.valid_bytes / 2};
}

std::vector<int16_t> Delivered(std::vector<int16_t> samples, const AudioLayout& layout) {
  samples.resize(layout.delivered_values());
  return samples;
}

void ExpectWithinOne(const std::vector<int16_t>& actual, const std::vector<int16_t>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  int worst = 0;
  size_t worst_at = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    const int difference = std::abs(actual[i] - expected[i]);
    if (difference > worst) worst = difference, worst_at = i;
  }
  EXPECT_LE(worst, 1) << "at value " << worst_at << ": " << actual[worst_at] << " against "
                      << expected[worst_at];
}

// Random spectra with a falling envelope, the way music puts its energy.
TestTransform RandomTransform(const AudioLayout& layout, std::mt19937& random) {
  TestTransform transform = SilentTransform(layout, 30);
  std::uniform_real_distribution<double> dc(-2e4, 2e4);
  transform.first = dc(random);
  transform.second = dc(random) / 8;
  for (uint32_t band = 0; band < layout.band_count; ++band) {
    transform.band_codes[band] = static_cast<uint8_t>(38 - band / 2 + random() % 4);
  }
  for (uint32_t j = 2; j < layout.transform_length; ++j) {
    const int limit = j < layout.transform_length / 8 ? 40 : 6;
    transform.values[j] = int32_t(random() % (2 * limit + 1)) - limit;
  }
  return transform;
}

TEST(AudioDecoder, MatchesDirectEvaluationWithinOne) {
  const Config configs[] = {
      {22050, 1, AudioVariant::kRdft}, {44100, 2, AudioVariant::kRdft},
      {44100, 2, AudioVariant::kDct},  {44100, 1, AudioVariant::kDct},
      {8000, 1, AudioVariant::kRdft},  {11025, 2, AudioVariant::kDct},
  };
  std::mt19937 random(7);
  for (const Config& config : configs) {
    SCOPED_TRACE(testing::Message() << config.rate << " Hz x" << config.channels << " variant "
                                    << int(config.variant));
    auto decoder = AudioDecoder::Create(config.rate, config.channels, config.variant);
    ASSERT_TRUE(decoder);
    const AudioLayout& layout = decoder->layout();
    std::vector<TestTransform> transforms;
    std::vector<std::vector<double>> coefficients;
    for (uint32_t t = 0; t < layout.transforms; ++t) {
      transforms.push_back(RandomTransform(layout, random));
      coefficients.push_back(TestCoefficients(layout, transforms.back()));
    }
    const std::vector<uint8_t> frame = TestFrame(layout, transforms);
    const AudioFrameOutput output = decoder->DecodeFrame(frame.data(), frame.size(), 0);
    EXPECT_EQ(output.next_position, frame.size());
    ExpectWithinOne(Valid(output), Delivered(ReferenceAudioFrame(layout, coefficients), layout));
  }
}

// 22,050 Hz mono RDFT: N = 1024 and an output scale of exactly 1/16, so a coefficient 0
// of 32 v makes every sample exactly v.
AudioLayout FlatLayout() {
  return ComputeAudioLayout(22050, 1, AudioVariant::kRdft);
}

std::vector<uint8_t> FlatFrame(double level) {
  TestTransform transform = SilentTransform(FlatLayout());
  transform.first = 32 * level;
  return TestFrame(FlatLayout(), {transform});
}

TEST(AudioDecoder, RoundsTiesToEvenAndSaturates) {
  const struct {
    double level;
    int16_t sample;
  } cases[] = {{2.5, 2},       {3.5, 4},         {-2.5, -2},       {-3.5, -4},        {1.25, 1},
               {40000, 32767}, {-40000, -32768}, {32767.5, 32767}, {-32768.5, -32768}};
  for (const auto& c : cases) {
    auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
    const std::vector<uint8_t> frame = FlatFrame(c.level);
    const AudioFrameOutput output = decoder->DecodeFrame(frame.data(), frame.size(), 0);
    EXPECT_EQ(output.samples[0], c.sample) << c.level;
    EXPECT_EQ(output.samples[959], c.sample) << c.level;
  }
}

TEST(AudioDecoder, FirstFrameIsNotCrossFadedAndItsTailIsHeldBack) {
  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  const std::vector<uint8_t> loud = FlatFrame(1000);
  const std::vector<uint8_t> quiet = FlatFrame(-1000);

  const std::vector<int16_t> first = Valid(decoder->DecodeFrame(loud.data(), loud.size(), 0));
  EXPECT_EQ(first, std::vector<int16_t>(960, 1000));

  // V = 64: out[i] = floor((1000 (64 - i) - 1000 i) / 64).
  const std::vector<int16_t> second = Valid(decoder->DecodeFrame(quiet.data(), quiet.size(), 0));
  ASSERT_EQ(second.size(), 960u);
  for (int i = 0; i < 64; ++i) {
    const int expected = (1000 * (64 - i) - 1000 * i) >> 6;
    ASSERT_EQ(second[i], expected) << i;
  }
  EXPECT_EQ(second[64], -1000);
  EXPECT_EQ(second[959], -1000);
}

TEST(AudioDecoder, FloatFieldsCoverEveryExponent) {
  const struct {
    uint32_t field;
    float value;
  } cases[] = {
      {23 | 5u << 5, 5.0f},
      {0 | 1u << 5, 1.0f / 8388608},
      {24 | 3u << 5, 6.0f},
      {31 | 1u << 5, 256.0f},
      {31 | 0x7FFFFFu << 5, 8388607.0f * 256},
      {1u << 28 | 20 | 12u << 5, -1.5f},
  };
  for (const auto& c : cases) EXPECT_EQ(AudioFloat29(c.field), c.value) << std::hex << c.field;
}

// Run code 15 spans 512 coefficients; the second such run must stop at N = 1024, and a
// band code of 200 quantises like 95.
TEST(AudioDecoder, LongRunStopsAtTheTransformEndAndLargeCodesUseTheLastQuantiser) {
  const AudioLayout layout = FlatLayout();
  BitWriter writer;
  writer.Write(0, 29);
  writer.Write(0, 29);
  for (uint32_t band = 0; band < layout.band_count; ++band) writer.Write(200, 8);
  writer.Write(1, 1);   // long run
  writer.Write(15, 4);  // 64 units: coefficients 2..513
  writer.Write(0, 4);   // zeros
  writer.Write(1, 1);
  writer.Write(15, 4);  // 514..1023, cut at N
  writer.Write(1, 4);   // one bit each
  for (uint32_t j = 514; j < 1024; ++j) {
    writer.Write(j == 1000 ? 1 : 0, 1);
    if (j == 1000) writer.Write(0, 1);  // positive
  }
  const size_t frame_bits = writer.bit_count();
  // Anything read past N would come from these words and move the position.
  for (int i = 0; i < 4; ++i) writer.Write(0xFFFFFFFF, 32);
  writer.AlignToWord();
  const std::vector<uint8_t> data = writer.Bytes();

  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  const AudioFrameOutput output = decoder->DecodeFrame(data.data(), data.size(), 0);
  EXPECT_EQ(output.next_position, (frame_bits + 31) / 32 * 4);
  std::vector<double> coefficients(1024, 0.0);
  coefficients[1000] = 2032357.0;
  ExpectWithinOne(Valid(output), Delivered(ReferenceAudioFrame(layout, {coefficients}), layout));
}

TEST(AudioDecoder, CoefficientCutBeforeItsSignIsZero) {
  // 22,050 Hz mono: floats and 23 band codes take 242 bits, the run header 5 more; then
  // coefficient 2 (4 + sign bit) and coefficient 3's 4 bits fill the 8th word exactly,
  // leaving coefficient 3's sign in the 9th, which lies past the end.
  const AudioLayout layout = FlatLayout();
  TestTransform transform = SilentTransform(layout, 40);
  transform.first = 3000;
  transform.values[2] = -5;
  BitWriter writer;
  writer.Write(EncodeAudioFloat29(transform.first), 29);
  writer.Write(0, 29);
  for (uint8_t code : transform.band_codes) writer.Write(code, 8);
  writer.Write(0, 1);  // run of 8
  writer.Write(4, 4);  // 4-bit magnitudes
  writer.Write(5, 4);
  writer.Write(1, 1);  // negative
  writer.Write(3, 4);  // coefficient 3, whose sign starts the 9th word
  ASSERT_EQ(writer.bit_count(), 256u);
  writer.Write(0, 1);
  writer.AlignToWord();
  std::vector<uint8_t> data = writer.Bytes();
  data.erase(data.begin() + 32, data.end());

  auto decoder = AudioDecoder::Create(22050, 1, AudioVariant::kRdft);
  const AudioFrameOutput output = decoder->DecodeFrame(data.data(), data.size(), 0);
  EXPECT_EQ(output.next_position, 32u);
  ASSERT_EQ(output.valid_bytes, 2 * 960u);
  ExpectWithinOne(
      Valid(output),
      Delivered(ReferenceAudioFrame(layout, {TestCoefficients(layout, transform)}), layout));
}

TEST(AudioDecoder, TruncatedStereoDctFrameSilencesTheUnreadTransform) {
  // 2 prefix bits, then the left transform: floats, 25 codes and four zero runs of code
  // 15 end at bit 296; the right transform's first float would need the word at 40.
  // The packet ends at 38: the 10th word is read with its last two bytes as zero.
  auto decoder = AudioDecoder::Create(44100, 2, AudioVariant::kDct);
  const AudioLayout& layout = decoder->layout();
  TestTransform left = SilentTransform(layout);
  left.first = 1500;
  TestTransform right = SilentTransform(layout);
  right.first = -7777;
  right.values[5] = 9;
  const std::vector<uint8_t> frame = TestFrame(layout, {left, right});
  ASSERT_GT(frame.size(), 40u);

  const AudioFrameOutput output = decoder->DecodeFrame(frame.data(), 38, 0);
  EXPECT_EQ(output.next_position, 40u);
  const std::vector<double> silence(layout.transform_length, 0.0);
  ExpectWithinOne(
      Valid(output),
      Delivered(ReferenceAudioFrame(layout, {TestCoefficients(layout, left), silence}), layout));
}

TEST(AudioDecoder, PositionAtTheEndReadsNothing) {
  auto decoder = AudioDecoder::Create(44100, 1, AudioVariant::kRdft);
  const uint8_t data[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const AudioFrameOutput output = decoder->DecodeFrame(data, 4, 4);
  EXPECT_EQ(output.next_position, 4u);
  EXPECT_EQ(Valid(output), std::vector<int16_t>(1920, 0));
}

TEST(AudioDecoder, RejectsChannelCountsOtherThanOneOrTwo) {
  EXPECT_FALSE(AudioDecoder::Create(44100, 0, AudioVariant::kRdft));
  EXPECT_FALSE(AudioDecoder::Create(44100, 3, AudioVariant::kDct));
}

}  // namespace
}  // namespace vx
