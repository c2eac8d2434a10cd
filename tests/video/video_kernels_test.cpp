// Every video kernel of every level this processor has, against the plain kernel, bit
// for bit: random blocks, and the extremes where SIMD arithmetic tends to part from the
// plain code (saturating coefficients, the largest factors, wrap-around, empty blocks).
#include "player/codec/video_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "player/codec/quantiser_tables.h"

namespace vx {
namespace {

class VideoKernelsTest : public ::testing::TestWithParam<CpuLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > DetectedCpuLevel()) GTEST_SKIP() << "the processor lacks this level";
  }
  const VideoKernels& plain() const { return VideoKernelsAt(CpuLevel::kPlain); }
  const VideoKernels& simd() const { return VideoKernelsAt(GetParam()); }
  std::mt19937 random_{1234};
};

using Coefficients = std::array<int16_t, 64>;
using Factors = std::array<int32_t, 64>;

Factors TableOf(const int32_t* factors) {
  Factors table;
  std::copy(factors, factors + 64, table.begin());
  return table;
}

Factors Filled(int32_t factor) {
  Factors table;
  table.fill(factor);
  return table;
}

// The factor tables a block meets: every quantiser of both kinds, the extremes of the
// 32-bit range (their products wrap), and values whose low halves have the top bit set.
std::vector<Factors> FactorTables(std::mt19937& random) {
  std::vector<Factors> tables;
  for (unsigned q = 0; q < 16; ++q) {
    tables.push_back(TableOf(IntraQuantiser(q)));
    tables.push_back(TableOf(InterQuantiser(q)));
  }
  for (int32_t factor : {INT32_MAX, INT32_MIN, -1, 0xFFFF, 0x8000, 0x18000, 1}) {
    tables.push_back(Filled(factor));
  }
  Factors any;
  for (int32_t& factor : any) factor = int32_t(random());
  tables.push_back(any);
  return tables;
}

// Coefficient blocks: empty, DC only, saturated, one AC beside the DC, and random ones
// of small and of full range.
std::vector<Coefficients> CoefficientBlocks(std::mt19937& random) {
  std::vector<Coefficients> blocks;
  Coefficients block{};
  blocks.push_back(block);
  for (int16_t dc : {int16_t(1024), int16_t(-3), int16_t(32767), int16_t(-32768)}) {
    block[0] = dc;
    blocks.push_back(block);
  }
  for (int16_t value : {int16_t(32767), int16_t(-32768)}) {
    block.fill(value);
    blocks.push_back(block);
  }
  for (int k = 0; k < 64; ++k) block[k] = k % 2 ? 32767 : -32768;
  blocks.push_back(block);
  for (int position : {1, 8, 9, 63}) {
    block.fill(0);
    block[0] = 700;
    block[position] = -32768;
    blocks.push_back(block);
  }
  for (int range : {40, 2048, 65536}) {
    for (int trial = 0; trial < 40; ++trial) {
      block.fill(0);
      const int count = 1 + int(random() % 64);
      for (int i = 0; i < count; ++i)
        block[random() % 64] = int16_t(int(random() % range) - range / 2);
      blocks.push_back(block);
    }
  }
  return blocks;
}

TEST_P(VideoKernelsTest, InverseDct) {
  const std::vector<Factors> tables = FactorTables(random_);
  const std::vector<Coefficients> blocks = CoefficientBlocks(random_);
  for (size_t t = 0; t < tables.size(); ++t) {
    for (size_t b = 0; b < blocks.size(); ++b) {
      std::array<int32_t, 64> expected, actual;
      plain().inverse_dct(blocks[b].data(), tables[t].data(), expected.data());
      simd().inverse_dct(blocks[b].data(), tables[t].data(), actual.data());
      ASSERT_EQ(actual, expected) << "factor table " << t << ", block " << b;
    }
  }
}

// A plane of random bytes with room around an 8x8 (or 16x16) area at an odd offset and
// pitch, so that writes outside the area or misaligned accesses show.
struct Plane {
  static constexpr ptrdiff_t kPitch = 45;
  static constexpr ptrdiff_t kOffset = 2 * kPitch + 3;
  std::vector<uint8_t> bytes;
  explicit Plane(std::mt19937& random) : bytes(kPitch * 22) {
    for (uint8_t& byte : bytes) byte = uint8_t(random());
  }
  uint8_t* area() { return bytes.data() + kOffset; }
};

// Runs `write` on a plane with the plain table and with the tested one, and compares the
// whole planes.
void ExpectSamePlanes(const VideoKernels& plain, const VideoKernels& simd, std::mt19937& random,
                      const std::function<void(const VideoKernels&, Plane&)>& write) {
  for (int trial = 0; trial < 50; ++trial) {
    Plane expected(random);
    Plane actual = expected;
    write(plain, expected);
    write(simd, actual);
    ASSERT_EQ(actual.bytes, expected.bytes) << "trial " << trial;
  }
}

std::array<uint8_t, 64> RandomBytes(std::mt19937& random) {
  std::array<uint8_t, 64> bytes;
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

// Samples of every size: the kernels keep only the low byte, whatever lies above it.
std::array<int32_t, 64> RandomSamples(std::mt19937& random) {
  std::array<int32_t, 64> samples;
  for (int32_t& sample : samples) sample = int32_t(random()) >> (random() % 32);
  return samples;
}

TEST_P(VideoKernelsTest, SamplesAndResidues) {
  const auto samples = RandomSamples(random_);
  const auto residue = RandomBytes(random_);
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.put_samples(plane.area(), Plane::kPitch, samples.data());
  });
  // The blocks these add to are work blocks; an odd address inside the plane stands in.
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.add_samples(plane.area(), samples.data());
  });
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.add_residue(plane.area(), residue.data());
  });
}

TEST_P(VideoKernelsTest, FillCopyAndEnlarge) {
  const auto block = RandomBytes(random_);
  for (uint8_t value : {0, 0x80, 0xFF, 0x5A}) {
    ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
      k.fill_block(plane.area(), Plane::kPitch, value);
    });
  }
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.enlarge_block(plane.area(), Plane::kPitch, block.data());
  });
  // Copies from a work block, within one plane (overlapping: the source is read whole
  // first), onto itself, and between pitches.
  for (ptrdiff_t shift : {ptrdiff_t{0}, ptrdiff_t{1}, -Plane::kPitch - 1, 3 * Plane::kPitch + 5}) {
    ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
      k.copy_block(plane.area(), Plane::kPitch, plane.area() + shift, Plane::kPitch);
    });
  }
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.copy_block(plane.area(), Plane::kPitch, block.data(), 8);
  });
  ExpectSamePlanes(plain(), simd(), random_, [&](const VideoKernels& k, Plane& plane) {
    k.copy_block(plane.area() + 1, 8, plane.area() + 4 * Plane::kPitch, Plane::kPitch);
  });
}

INSTANTIATE_TEST_SUITE_P(Levels, VideoKernelsTest,
                         ::testing::Values(CpuLevel::kMmx, CpuLevel::kSse2),
                         [](const auto& info) { return std::string(CpuLevelName(info.param)); });

TEST(VideoKernels, TheDecoderFollowsTheForcedLevel) {
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    ASSERT_TRUE(SetCpuLevel(level));
    EXPECT_EQ(&CurrentVideoKernels(), &VideoKernelsAt(level)) << CpuLevelName(level);
  }
  SetCpuLevel(DetectedCpuLevel());
}

}  // namespace
}  // namespace vx
