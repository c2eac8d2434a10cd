// Every encoder kernel of every level this processor has, against the plain kernel, bit
// for bit (random blocks and the extremes), and whole movies encoded at every level.
#include "player/encoder/encoder_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "player/encoder/movie_encoder.h"

namespace vx {
namespace {

// Each level is its own test and is skipped where the processor lacks it. plain() is always the
// reference; at kPlain, simd() is the plain kernels too. The fixed seed makes every run draw the
// same inputs.
class EncoderKernelsTest : public ::testing::TestWithParam<CpuLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > DetectedCpuLevel()) GTEST_SKIP() << "the processor lacks this level";
  }
  const EncoderKernels& plain() const { return EncoderKernelsAt(CpuLevel::kPlain); }
  const EncoderKernels& simd() const { return EncoderKernelsAt(GetParam()); }
  std::mt19937 random_{4321};
};

using Floats = std::array<float, 64>;
using Weights = float[8][8];

// Floats compared as their bits: -0 against 0 and every rounding count.
void ExpectSameBits(const Floats& expected, const Floats& got, const char* what) {
  // Uses memcmp rather than ==, so -0 against 0, or any difference in rounding, fails.
  EXPECT_EQ(std::memcmp(expected.data(), got.data(), sizeof(Floats)), 0) << what;
}

// Inputs and weights by position k (0-63); random ones draw from `r`.
using FloatSource = float (*)(std::mt19937& r, int k);

float AnySample(std::mt19937& r, int) {
  return std::uniform_real_distribution<float>(-300, 300)(r);
}
float WholeSample(std::mt19937& r, int) {
  return float(std::uniform_int_distribution<int>(-255, 255)(r));
}
float AnyWeight(std::mt19937& r, int) {
  return std::uniform_real_distribution<float>(-1, 1)(r);
}
// Terms of plus and minus 1e7 cancel, so a different order of addition shows in the result.
float Alternating(std::mt19937&, int k) {
  return k % 2 ? 1e7f : -1e7f;
}
// Neither 1/3 nor -2/7 is exact in binary, so each product rounds.
float Thirds(std::mt19937&, int k) {
  return k % 3 ? 1.0f / 3 : -2.0f / 7;
}
// A sixteenth of the float maximum, large enough for the overflow case to reach infinity.
float Huge(std::mt19937&, int k) {
  return k % 5 ? std::numeric_limits<float>::max() / 16 : -1.0f;
}
float Four(std::mt19937&, int) {
  return 4.0f;
}
// Values run from 1 to 64 times the smallest denormal, all still denormal, so a kernel that
// flushes denormals fails.
float Denormal(std::mt19937&, int k) {
  return float(k + 1) * std::numeric_limits<float>::denorm_min();
}
float Zero(std::mt19937&, int) {
  return 0.0f;
}

TEST_P(EncoderKernelsTest, ProjectGivesThePlainFloats) {
  const struct {
    const char* what;
    FloatSource in, weight;
    float scale;
  } cases[] = {
      {"random", AnySample, AnyWeight, 1},
      {"samples, second pass", WholeSample, AnyWeight, 256},
      {"sums that cancel", Alternating, Thirds, 1},
      {"overflow to infinity", Huge, Four, 256},
      {"denormals", Denormal, Thirds, 1},
      {"zeros", Zero, Alternating, 256},
  };
  for (const auto& c : cases) {
    // Constant sources give the same block in each round; only the random ones vary.
    for (int round = 0; round < 50; ++round) {
      Floats in, expected, got;
      Weights weights;
      for (int k = 0; k < 64; ++k) in[k] = c.in(random_, k);
      for (int k = 0; k < 64; ++k) weights[k / 8][k % 8] = c.weight(random_, k);
      plain().project(in.data(), weights, c.scale, expected.data());
      simd().project(in.data(), weights, c.scale, got.data());
      ExpectSameBits(expected, got, c.what);
    }
  }
}

TEST_P(EncoderKernelsTest, BlockSadGivesThePlainSum) {
  // Pitch 8 packs the rows together, 13 leaves them unaligned, and 1024 spreads them far apart.
  for (const ptrdiff_t pitch : {8, 13, 1024}) {
    std::vector<uint8_t> plane(size_t(pitch) * 8);
    std::array<uint8_t, 64> source;
    // Random, then the largest differences both ways, then equal blocks.
    for (int round = 0; round < 103; ++round) {
      // Round 100 gives the largest sum, 64 x 255 = 16320, and round 101 reverses the sides. Round
      // 102 copies the source into the plane below, for a sum of 0.
      for (uint8_t& byte : plane) byte = uint8_t(round == 100 ? 0 : round == 101 ? 255 : random_());
      for (uint8_t& byte : source)
        byte = uint8_t(round == 100 ? 255 : round == 101 ? 0 : random_());
      if (round == 102) {
        for (int row = 0; row < 8; ++row)
          std::memcpy(&plane[size_t(row * pitch)], &source[8 * row], 8);
      }
      EXPECT_EQ(simd().block_sad(source.data(), plane.data(), pitch),
                plain().block_sad(source.data(), plane.data(), pitch))
          << "pitch " << pitch << " round " << round;
    }
  }
}

// Names each instance by its level, so a failure shows which level broke.
INSTANTIATE_TEST_SUITE_P(Levels, EncoderKernelsTest, ::testing::ValuesIn(kCpuLevels),
                         [](const auto& info) { return std::string(CpuLevelName(info.param)); });

// A picture that pans over texture and noise, with a square crossing it: motion search,
// DCT and residue blocks all have work.
SourcePicture MovingPicture(uint32_t width, uint32_t height, uint32_t t, std::vector<uint8_t>* luma,
                            std::vector<uint8_t>* chroma) {
  luma->resize(size_t(width) * height);
  chroma->resize(size_t(width / 2) * (height / 2));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t u = x + 3 * t, v = y + 2 * t;
      // The top 5 bits of the hash give noise from 0 to 31.
      uint32_t noise = (x * 374761393u + y * 668265263u + t * 2246822519u) >> 27;
      // Texture of 0 to 127 plus 50 plus noise gives 50 to 208, panning 3 columns and 2 rows a
      // frame.
      int value = int(((u * 7) ^ (v * 5)) & 127) + 50 + int(noise);
      // A 235 square, 16x16 over rows 8 to 23, moving 4 columns each frame.
      if (x >= 4 * t && x < 4 * t + 16 && y >= 8 && y < 24) value = 235;
      (*luma)[size_t(y) * width + x] = uint8_t(value);
    }
  }
  for (size_t i = 0; i < chroma->size(); ++i) (*chroma)[i] = uint8_t(100 + (i * 3 + t) % 60);
  // Both chroma planes share one buffer, and there is no alpha.
  return {luma->data(), chroma->data(), chroma->data(), nullptr};
}

// kCpuLevels must list kPlain first, since the plain frames are recorded before any other level
// compares against them.
TEST(EncoderKernels, MoviesAreTheSameAtEveryLevel) {
  constexpr uint32_t kWidth = 96, kHeight = 64, kFrames = 6;
  for (const char* preset : {"fast", "best"}) {
    SCOPED_TRACE(preset);
    std::vector<std::vector<uint8_t>> plain_frames;
    for (CpuLevel level : kCpuLevels) {
      if (level > DetectedCpuLevel()) continue;
      SCOPED_TRACE(CpuLevelName(level));
      ASSERT_TRUE(SetCpuLevel(level));
      EncoderSettings settings;
      settings.format = {kWidth, kHeight, 'i', false, false};
      settings.frame_count = kFrames;
      // This is 0.2 bits a pixel at 25 frames a second: 96 x 64 x 25 x 0.2 / 8 = 3840 bytes a
      // second.
      settings.bytes_per_second = 0.2 * kWidth * kHeight * 25 / 8;
      settings.preset = *PresetByName(preset);
      MovieEncoder encoder(settings);
      std::vector<uint8_t> luma, chroma;
      for (uint32_t t = 0; t < kFrames; ++t) {
        std::vector<uint8_t> video =
            encoder.Encode(MovingPicture(kWidth, kHeight, t, &luma, &chroma)).video;
        if (level == CpuLevel::kPlain) {
          plain_frames.push_back(std::move(video));
        } else {
          EXPECT_EQ(video, plain_frames[t]) << "frame " << t;
        }
      }
    }
  }
  // Restores the detected level, so later tests do not run at the last level tried.
  SetCpuLevel(DetectedCpuLevel());
}

}  // namespace
}  // namespace vx
