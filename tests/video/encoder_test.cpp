// The encoder's central promise: a decoder rebuilds exactly the pictures the encoder
// kept as its reconstruction, for every version, with and without colour and alpha,
// at sizes that are not multiples of 8, for key and inter frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/codec/quantiser_tables.h"
#include "player/codec/value_tree.h"
#include "player/encoder/coefficient_writer.h"
#include "player/encoder/forward_dct.h"
#include "player/encoder/movie_encoder.h"
#include "player/encoder/movie_writer.h"
#include "player/encoder/rd_quantisation.h"
#include "player/encoder/tree_choice.h"
#include "player/runtime/byte_source.h"
#include "tools/vxa/movie_session.h"

namespace vx {
namespace {

uint32_t Noise(uint32_t x, uint32_t y, uint32_t t) {
  uint32_t h = x * 374761393u + y * 668265263u + t * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A textured background that pans, a flat square that moves, text-like stripes,
// noise, a still patch with a moving dot, and a change of scene half way.
struct SyntheticClip {
  uint32_t width, height;
  std::vector<uint8_t> luma, cb, cr, alpha;

  SyntheticClip(uint32_t w, uint32_t h) : width(w), height(h) {}

  SourcePicture Picture(uint32_t t, uint32_t cut_at) {
    const uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    luma.resize(size_t(width) * height);
    alpha.resize(luma.size());
    cb.resize(size_t(cw) * ch);
    cr.resize(cb.size());
    const bool second_scene = t >= cut_at;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t u = x + 2 * t, v = y + t;
        int value =
            second_scene ? int(200 - (x * 255) / width / 2) : int(((u * 7) ^ (v * 5)) & 127) + 40;
        if (x >= 4 + t * 3 % width && x < 20 + t * 3 % width && y >= 6 && y < 18) value = 230;
        if (!second_scene && y % 8 < 2 && x % 5 < 3) value = 16;
        // A flat patch with one moving dot, free of noise: FILL and sparse changes.
        if (x < 24 && y >= 32 && y < 48) {
          value = x == 4 + t % 8 && y == 40 ? 40 : 200;
        } else {
          value += int(Noise(x, y, t) % 9) - 4;
        }
        luma[size_t(y) * width + x] = uint8_t(std::clamp(value, 0, 255));
        alpha[size_t(y) * width + x] = uint8_t((x + y + t) % 64 < 32 ? 255 : (x * 255) / width);
      }
    }
    for (uint32_t y = 0; y < ch; ++y) {
      for (uint32_t x = 0; x < cw; ++x) {
        cb[size_t(y) * cw + x] = uint8_t(100 + (x + t) % 50);
        cr[size_t(y) * cw + x] = uint8_t(second_scene ? 90 : 150 - (y % 40));
      }
    }
    return {luma.data(), cb.data(), cr.data(), alpha.data()};
  }
};

struct Case {
  char version;
  uint32_t width, height;
  bool gray, alpha;
  uint32_t key_interval;
  const char* preset;
  double bytes_per_second;  // 0: constant quality
  double quality = 60;
  bool every_type = false;  // the clip is to use every block type
};

std::string Name(const Case& c) {
  return std::string(1, c.version) + " " + std::to_string(c.width) + "x" +
         std::to_string(c.height) + (c.gray ? " gray" : "") + (c.alpha ? " alpha" : "") + " key " +
         std::to_string(c.key_interval) + " " + c.preset;
}

class EncoderRoundTrip : public ::testing::TestWithParam<Case> {};

// Decodes `movie` at the current CPU level and compares every plane of every frame with
// what the encoder kept.
void ExpectDecoderRebuilds(const std::vector<uint8_t>& movie, const MovieEncoder& encoder,
                           const std::vector<std::vector<uint8_t>> (&rebuilt)[kSourcePlaneCount],
                           const Case& c) {
  MovieSession session;
  ASSERT_EQ(session.OpenSource(std::make_unique<MemoryByteSource>(movie.data(), movie.size())), "");
  const int first_chroma = c.version == 'f' || c.version == 'g' ? kSourceCb : kSourceCr;
  const int slot_of[kSourcePlaneCount] = {
      kLumaPlane, first_chroma == kSourceCb ? kFirstChromaPlane : kSecondChromaPlane,
      first_chroma == kSourceCr ? kFirstChromaPlane : kSecondChromaPlane, kAlphaPlane};
  uint32_t type_counts[16] = {};
  for (uint32_t t = 0; t < rebuilt[kSourceLuma].size(); ++t) {
    int changed = 0;
    FrameStatistics statistics;
    ASSERT_TRUE(session.DecodeFrame(t + 1, kDecodeAlpha, &statistics, &changed));
    for (const PlaneStatistics& plane : statistics.planes) {
      for (int type = 0; type < 16; ++type) type_counts[type] += plane.type_counts[type];
    }
    for (int p = 0; p < kSourcePlaneCount; ++p) {
      const PlaneEncoder* plane = encoder.frames().plane(SourcePlane(p));
      if (plane == nullptr) continue;
      const PlaneSlot& slot = session.current().planes[slot_of[p]];
      for (uint32_t row = 0; row < plane->height(); ++row) {
        ASSERT_EQ(0,
                  std::memcmp(slot.samples + size_t(row) * slot.pitch,
                              rebuilt[p][t].data() + size_t(row) * plane->width(), plane->width()))
            << "frame " << t << " plane " << p << " row " << row;
      }
    }
  }
  for (int type = 0; type < 10; ++type) {
    if (c.every_type) {
      EXPECT_GT(type_counts[type], 0u) << "block type " << type;
    }
  }
}

TEST_P(EncoderRoundTrip, DecoderRebuildsTheReconstruction) {
  const Case c = GetParam();
  SCOPED_TRACE(Name(c));
  constexpr uint32_t kFrames = 8;
  EncoderSettings settings;
  settings.format = {c.width, c.height, c.version, c.gray, c.alpha};
  settings.bytes_per_second = c.bytes_per_second;
  settings.quality = c.quality;
  settings.key_interval = c.key_interval;
  settings.frame_count = kFrames;  // as vxa encode tells it
  settings.preset = *PresetByName(c.preset);
  MovieEncoder encoder(settings);
  MovieWriter writer(c.version, c.width, c.height, 25, 1, settings.format.movie_flags());
  SyntheticClip clip(c.width, c.height);
  // The reconstruction of every frame, by source plane.
  std::vector<std::vector<uint8_t>> rebuilt[kSourcePlaneCount];
  uint32_t key_frames = 0;
  for (uint32_t t = 0; t < kFrames; ++t) {
    EncodedFrame frame = encoder.Encode(clip.Picture(t, 5));
    key_frames += frame.key;
    writer.AddFrame(AssembleFrame({}, frame.video), frame.key);
    for (int p = 0; p < kSourcePlaneCount; ++p) {
      const PlaneEncoder* plane = encoder.frames().plane(SourcePlane(p));
      if (plane != nullptr) rebuilt[p].push_back(plane->reconstruction());
    }
    EXPECT_GT(frame.quality.Psnr(kSourceLuma), 20) << "frame " << t;
  }
  EXPECT_GE(key_frames, c.key_interval == 1 ? kFrames : 2u);  // the first and the scene cut
  const std::vector<uint8_t> movie = writer.Finish();

  // Every kernel level the processor has must rebuild the same pictures.
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    SCOPED_TRACE(CpuLevelName(level));
    ASSERT_TRUE(SetCpuLevel(level));
    ExpectDecoderRebuilds(movie, encoder, rebuilt, c);
  }
  SetCpuLevel(DetectedCpuLevel());
}

INSTANTIATE_TEST_SUITE_P(Versions, EncoderRoundTrip,
                         ::testing::Values(Case{'i', 64, 48, false, false, 4, "fast", 0},
                                           Case{'i', 72, 40, false, false, 30, "good", 6000},
                                           Case{'h', 37, 29, false, false, 3, "good", 0},
                                           Case{'g', 50, 34, true, false, 30, "fast", 0},
                                           Case{'f', 40, 24, false, true, 30, "best", 0},
                                           // Frames of SKIP blocks alone take 2,600
                                           // bytes a second at this size (see below).
                                           Case{'i', 33, 17, false, true, 30, "fast", 6000},
                                           Case{'i', 24, 16, false, false, 1, "fast", 0},
                                           Case{'i', 40, 32, false, false, 30, "exhaustive", 4000},
                                           Case{'i', 96, 64, false, false, 30, "best", 0, 75,
                                                true}));

// Every block is counted once, and the bits the choice reckoned for a kind are at least
// what its fields take: any block reading the previous picture its type.
TEST(BlockTally, CountsEveryBlockAtNoLessThanItsFields) {
  constexpr uint32_t kWidth = 96, kHeight = 64, kFrames = 8;
  EncoderSettings settings;
  settings.format = {kWidth, kHeight, 'i', false, false};
  settings.bytes_per_second = 20000;
  settings.preset = *PresetByName("good");
  MovieEncoder encoder(settings);
  SyntheticClip clip(kWidth, kHeight);
  for (uint32_t t = 0; t < kFrames; ++t) {
    const EncodedFrame frame = encoder.Encode(clip.Picture(t, 100));
    uint32_t blocks = 0;
    for (const BlockKindFigures& figures : frame.blocks) blocks += figures.blocks;
    EXPECT_EQ(blocks, (12 * 8) + 2 * (6 * 4)) << "frame " << t;
    for (BlockKind kind : {kKindMotion, kKindResidue, kKindInter}) {
      EXPECT_GE(frame.blocks[kind].bits, frame.blocks[kind].blocks * kTypeBits) << "frame " << t;
    }
  }
}

// Grain over a flat reference that no block type codes for less than it costs: every
// block stays SKIP. (An empty RESIDUE block once won over SKIP here, by the rounding
// of its cost bound given back.)
TEST(PlaneEncoder, KeepsSkipWhenNothingCodesCheaper) {
  constexpr uint32_t kSize = 64;
  PlaneEncoder plane(kSize, kSize);
  PlaneCoding coding;
  coding.key = true;
  coding.quantiser = 8;
  coding.lambda = 300.1;
  const std::vector<uint8_t> flat(kSize * kSize, 128);
  plane.Encode(flat.data(), coding);
  plane.Keep();
  std::vector<uint8_t> grainy(kSize * kSize);
  for (uint32_t i = 0; i < grainy.size(); ++i) {
    grainy[i] = uint8_t(128 + int(Noise(i % kSize, i / kSize, 1) % 25) - 12);
  }
  coding.key = false;
  plane.Encode(grainy.data(), coding);
  const BlockTally tally = plane.Tally(grainy.data());
  EXPECT_EQ(tally[kKindResidue].blocks, 0u);
  EXPECT_EQ(tally[kKindSkip].blocks, kSize * kSize / 64);
}

// Rate-distortion quantisation only ever moves levels towards zero, never touches the
// DC value, and never raises the cost it weighs (error in the transform domain plus
// lambda times the exact bits); without a weight on bits it keeps levels that were
// rounded towards zero, and with a huge one it drops every AC level.
TEST(RdQuantisation, LowersLevelsOnlyWhereBitsOutweighError) {
  std::mt19937 random(7);
  const auto cost = [](const float a[64], const int32_t* factors, const int16_t levels[64],
                       double lambda) {
    double error = 0;
    for (int k = 1; k < 64; ++k) {
      const double step = CoefficientStep(factors, k);
      const double d = (a[k] * 2048.0 / factors[k] - levels[k]) * step;
      error += d * d;
    }
    return error + lambda * double(DctCoefficientBits(levels));
  };
  for (int trial = 0; trial < 200; ++trial) {
    int16_t samples[64];
    const int spread = 1 + trial % 120;
    for (int16_t& sample : samples) sample = int16_t(int(random() % (2 * spread + 1)) - spread);
    float a[64];
    ForwardDct(samples, a);
    const int32_t* factors = trial % 2 ? IntraQuantiser(trial % 16) : InterQuantiser(trial % 16);
    int16_t rounded[64];
    QuantiseDct(a, factors, 0.35f, rounded);
    const double lambda = double(random() % 2000) / 10;

    int16_t kept[64];
    std::copy_n(rounded, 64, kept);
    ReduceLevels(a, factors, 0, kept);
    EXPECT_TRUE(std::equal(kept, kept + 64, rounded)) << trial;

    int16_t reduced[64];
    std::copy_n(rounded, 64, reduced);
    ReduceLevels(a, factors, lambda, reduced);
    EXPECT_EQ(reduced[0], rounded[0]);
    for (int k = 1; k < 64; ++k) {
      EXPECT_LE(std::abs(reduced[k]), std::abs(rounded[k])) << trial << " at " << k;
      EXPECT_GE(reduced[k] * rounded[k], 0) << trial << " at " << k;
    }
    EXPECT_LE(cost(a, factors, reduced, lambda), cost(a, factors, rounded, lambda) + 1e-6);

    ReduceLevels(a, factors, 1e12, reduced);
    EXPECT_TRUE(std::all_of(reduced + 1, reduced + 64, [](int16_t v) { return v == 0; }));
  }
}

// Bits a tree spends on its description and on coding `counts`.
uint64_t TreeBits(const TreeCoder& tree, const uint32_t (&counts)[16]) {
  uint64_t bits = tree.description_bits();
  for (unsigned index = 0; index < 16; ++index) {
    bits += uint64_t(counts[tree.map()[index]]) * TreeShapeCode(tree.shape(), index).length;
  }
  return bits;
}

TEST(TreeChoice, NeverCostsMoreThanThePlainTreeAndGainsOnSkewedSymbols) {
  const uint32_t kCases[][16] = {
      {0},                                                              // nothing to code
      {5},                                                              // one symbol
      {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},                 // flat and short
      {900, 3, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 2},              // skewed, listed form
      {500, 300, 200, 100, 80, 60, 50, 40, 30, 20, 10, 9, 8, 7, 6, 5},  // merged form
  };
  for (const auto& counts : kCases) {
    uint64_t total = 0;
    for (uint32_t c : counts) total += c;
    const uint64_t plain = 4 + 4 * total;
    const TreeCoder chosen = ChooseTree(counts);
    EXPECT_LE(TreeBits(chosen, counts), plain);
    if (counts[0] >= 500) {
      EXPECT_LT(TreeBits(chosen, counts), plain * 3 / 4);
    }
  }
}

// Every second of a clip coded at a data rate stays near it.
TEST(RateControl, OneSecondWindowsStayNearTheTarget) {
  constexpr uint32_t kFrames = 75, kRate = 25;
  constexpr double kBytesPerSecond = 30000;
  EncoderSettings settings;
  settings.format = {96, 64, 'i', false, false};
  settings.frames_per_second = kRate;
  settings.bytes_per_second = kBytesPerSecond;
  settings.preset = *PresetByName("fast");
  MovieEncoder encoder(settings);
  SyntheticClip clip(96, 64);
  std::vector<size_t> sizes;
  for (uint32_t t = 0; t < kFrames; ++t) {
    sizes.push_back(encoder.Encode(clip.Picture(t, 40)).video.size());
  }
  double total = 0;
  for (size_t size : sizes) total += double(size);
  EXPECT_NEAR(total / (kFrames / double(kRate)), kBytesPerSecond, 0.25 * kBytesPerSecond);
  // After the first second (the first key frame settles the scale) no window strays far.
  for (uint32_t start = kRate; start + kRate <= kFrames; ++start) {
    double window = 0;
    for (uint32_t t = start; t < start + kRate; ++t) window += double(sizes[t]);
    EXPECT_LT(window, 1.5 * kBytesPerSecond) << "second from frame " << start;
  }
}

// Codes 60 frames of noise (every sample drawn anew each frame, the clip that can least
// be coded within a low rate) at 96x64, 25 frames a second, each frame holding
// `other_bytes` beside its video; checks that no second of whole frames, from the first
// one on, holds more than the data rate, and returns the fullest second.
double FullestSecondOfNoise(double bytes_per_second, size_t other_bytes) {
  constexpr uint32_t kFrames = 60, kRate = 25, kWidth = 96, kHeight = 64;
  EncoderSettings settings;
  settings.format = {kWidth, kHeight, 'i', false, false};
  settings.frames_per_second = kRate;
  settings.bytes_per_second = bytes_per_second;
  settings.preset = *PresetByName("fast");
  MovieEncoder encoder(settings);
  std::vector<uint8_t> noise(kWidth * kHeight), flat((kWidth / 2) * (kHeight / 2), 128);
  std::vector<size_t> sizes;
  for (uint32_t t = 0; t < kFrames; ++t) {
    for (uint32_t k = 0; k < noise.size(); ++k) noise[k] = uint8_t(Noise(k, 7, t));
    const EncodedFrame frame =
        encoder.Encode({noise.data(), flat.data(), flat.data(), nullptr}, other_bytes);
    sizes.push_back(frame.video.size() + other_bytes);
  }
  EXPECT_FALSE(encoder.overshoot());
  double fullest = 0;
  for (uint32_t start = 0; start + kRate <= kFrames; ++start) {
    double window = 0;
    for (uint32_t t = start; t < start + kRate; ++t) window += double(sizes[t]);
    EXPECT_LE(window, bytes_per_second) << "second from frame " << start;
    fullest = std::max(fullest, window);
  }
  return fullest;
}

// Every frame stays under a ceiling that leaves each second holding it room for a
// frame of SKIP blocks per frame still to come, and the encoder can always fall back
// on such a frame; so while the first key frame fits beside a second of them, no
// second of frames, from the first one on, holds more than the data rate: exactly,
// with no tolerance.
TEST(RateControl, NoSecondHoldsMoreThanTheRateOnNoise) {
  for (const double bytes_per_second : {30000.0, 4000.0}) {
    SCOPED_TRACE(bytes_per_second);
    FullestSecondOfNoise(bytes_per_second, 0);
  }
}

// The data rate is the whole frame's. With 400 bytes of sound a frame beside the video
// (10,000 bytes a second at 25 frames a second), each frame's ceiling leaves every
// second holding it room for a SKIP frame plus 400 bytes per frame still to come, and
// that is exactly what such a frame will take; so, as on noise alone, no second of
// whole frames holds more than the data rate. Counting the video alone would let it
// fill the data rate and the sound go over it by 10,000 bytes a second. The rates give
// the video what the noise test above gives it, and most of it is used.
TEST(RateControl, NoSecondOfWholeFramesHoldsMoreThanTheRate) {
  for (const double bytes_per_second : {40000.0, 14000.0}) {
    SCOPED_TRACE(bytes_per_second);
    EXPECT_GT(FullestSecondOfNoise(bytes_per_second, 400), 0.8 * bytes_per_second);
  }
}

// Below what a movie's frames of SKIP blocks alone take, the rate cannot be kept: the
// encoder says so, and codes every frame as small as it can. A 33x17 movie with alpha
// stores planes of 40x24 (luma, alpha) and 24x16 (chroma); a plane of SKIP blocks
// takes 23 tree descriptions of 4 bits, one block-type batch for all its rows (10
// count bits and 5 bits of its one value), and 8 other bundles closed by a count of
// 10 bits: 92 + 15 + 80 = 187 bits, 6 words, for every plane. With the alpha and luma
// length words a frame takes 4 x 24 + 8 = 104 bytes, 2,600 bytes a second at 25
// frames a second.
TEST(RateControl, SaysWhenTheRateIsBelowTheSmallestFrames) {
  constexpr uint32_t kFrames = 30, kWidth = 33, kHeight = 17;
  EncoderSettings settings;
  settings.format = {kWidth, kHeight, 'i', false, true};
  settings.bytes_per_second = 2500;
  settings.preset = *PresetByName("fast");
  MovieEncoder encoder(settings);
  EXPECT_EQ(encoder.frames().skip_frame_bytes(), 104u);
  SyntheticClip clip(kWidth, kHeight);
  for (uint32_t t = 0; t < kFrames; ++t) {
    const EncodedFrame frame = encoder.Encode(clip.Picture(t, kFrames));
    if (t > 0) {
      EXPECT_EQ(frame.video.size(), 104u) << "frame " << t;
    }
  }
  EXPECT_TRUE(encoder.overshoot());
}

}  // namespace
}  // namespace vx
