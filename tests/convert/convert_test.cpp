// Pixel converters and their selection, on both code paths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"

namespace vx {
namespace {

enum class Path { kPlain, kMmx };
const char* Name(Path path) {
  return path == Path::kMmx ? "mmx" : "plain";
}

// Selects through the process feature mask, as tools do, and restores it afterwards.
class ConverterTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCpuFeatureMask(~0u); }

  bool Select(Path path, uint32_t flags, bool has_alpha) {
    SetCpuFeatureMask(path == Path::kMmx ? ~0u : ~uint32_t{kCpuMmx});
    return SelectConverter(state_, flags, has_alpha);
  }

  // One row of samples: luma and alpha per pixel, chroma per pixel pair.
  struct Row {
    std::vector<uint8_t> luma, alpha, cr, cb;
  };
  static Row Flat(int width, uint8_t y, uint8_t cb, uint8_t cr, uint8_t a = 0) {
    return {std::vector<uint8_t>(width, y), std::vector<uint8_t>(width, a),
            std::vector<uint8_t>((width + 1) / 2, cr), std::vector<uint8_t>((width + 1) / 2, cb)};
  }
  static Row Random(int width, uint32_t seed) {
    std::mt19937 rng(seed);
    Row row = Flat(width, 0, 0, 0);
    for (auto* plane : {&row.luma, &row.alpha, &row.cr, &row.cb}) {
      for (uint8_t& v : *plane) v = static_cast<uint8_t>(rng());
    }
    return row;
  }

  // Converts pixels [x, x + n) of the row as the frame copy does, leftover pixel included.
  std::vector<uint8_t> Convert(const Row& row, int x, int n, int dither_row = 0) {
    std::vector<uint8_t> out(static_cast<size_t>(n) * state_.bytes_per_pixel + 16, 0xEE);
    ConvertContext c;
    c.dest = out.data();
    c.luma = row.luma.data() + x;
    c.alpha = row.alpha.data() + x;
    c.cr = row.cr.data() + x / 2;
    c.cb = row.cb.data() + x / 2;
    c.dither_row = dither_row;
    if (state_.convert_run(state_, c, n, x)) state_.convert_run(state_, c, 1, x + n - 1);
    EndConversion(state_);
    EXPECT_EQ(c.dest, out.data() + static_cast<ptrdiff_t>(n) * state_.bytes_per_pixel);
    EXPECT_EQ(c.luma, row.luma.data() + x + n);
    EXPECT_EQ(c.cr, row.cr.data() + (x + n) / 2);
    return out;
  }

  static uint32_t Pixel(const std::vector<uint8_t>& out, int index, int bytes) {
    uint32_t value = 0;
    std::memcpy(&value, out.data() + static_cast<size_t>(index) * bytes, bytes);
    return value;
  }

  ConverterState state_;
};

TEST_F(ConverterTest, SelectsMmxFirstAndPlainWithoutMmx) {
  ASSERT_TRUE(CpuFeatures() & kCpuTested);
  if (CpuFeatures() & kCpuMmx) {
    ASSERT_TRUE(Select(Path::kMmx, kRgb32, false));
    EXPECT_TRUE(state_.mmx);
  }
  ASSERT_TRUE(Select(Path::kPlain, kRgb32, false));
  EXPECT_FALSE(state_.mmx);
  EXPECT_EQ(CpuFeatures() & kCpuMmx, 0u);
  // The planar copy has no MMX form.
  ASSERT_TRUE(Select(Path::kMmx, kYv12, false));
  EXPECT_FALSE(state_.mmx);
  EXPECT_TRUE(state_.planar);
}

TEST_F(ConverterTest, AlphaLayoutsNeedAnAlphaPlane) {
  for (Path path : {Path::kPlain, Path::kMmx}) {
    for (uint32_t code : {kArgb32, kAbgr32, kArgb4444, kArgb1555}) {
      ASSERT_TRUE(Select(path, code, true));
      EXPECT_NE(state_.layout.alpha.width, 0) << code;
      ASSERT_TRUE(Select(path, code, false));
      EXPECT_EQ(state_.layout.alpha.width, 0) << code;
    }
  }
}

TEST_F(ConverterTest, ChunkShiftFollowsStoredBytes) {
  struct Case {
    uint32_t flags;
    bool row_buffer;
    int shift;
    int bytes;
  } cases[] = {
      {kRgb24, true, 2, 3},
      {kRgb24 | (3u << 28), true, 2, 6},
      {kRgb32, false, 0, 4},
      {kRgb32 | (4u << 28), true, 2, 8},
      {kRgb565 | (5u << 28), true, 1, 4},
      {kPalette8 | (3u << 28), true, 0, 2},
      {kYuy2, false, 0, 2},
      {kYuy2 | (3u << 28), false, 0, 4},
      {kYv12 | (3u << 28), false, 0, 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Select(Path::kPlain, c.flags, false));
    EXPECT_EQ(state_.uses_row_buffer, c.row_buffer) << std::hex << c.flags;
    if (c.row_buffer) {
      EXPECT_EQ(state_.row_buffer_shift, c.shift) << std::hex << c.flags;
    }
    EXPECT_EQ(state_.bytes_per_pixel, c.bytes) << std::hex << c.flags;
  }
}

TEST_F(ConverterTest, SameLayoutKeepsItsTables) {
  ASSERT_TRUE(Select(Path::kPlain, kRgb565, false));
  const uint32_t builds = state_.table_builds;
  ASSERT_TRUE(Select(Path::kPlain, kRgb565 | (3u << 28), false));
  EXPECT_EQ(state_.table_builds, builds);
  ASSERT_TRUE(Select(Path::kPlain, kRgb555, false));
  EXPECT_EQ(state_.table_builds, builds + 1);
  // Code 8 without alpha has code 9's fields.
  ASSERT_TRUE(Select(Path::kPlain, kArgb1555, false));
  EXPECT_EQ(state_.table_builds, builds + 1);
}

// Black, white and saturation: y = 16 and 235 on the MMX path give 0 and 254 in red and
// blue; y = 255 saturates every component to 255 on both paths.
TEST_F(ConverterTest, StatedLevels) {
  auto rgb = [&](Path path, uint8_t y) {
    EXPECT_TRUE(Select(path, kRgb32, false));
    return Pixel(Convert(Flat(2, y, 128, 128), 0, 2), 0, 4);
  };
  EXPECT_EQ(rgb(Path::kMmx, 16) & 0xFF00FF, 0u);
  EXPECT_EQ(rgb(Path::kMmx, 235) & 0xFF00FF, 0xFE00FEu);
  EXPECT_EQ(rgb(Path::kPlain, 16), 0u);
  for (Path path : {Path::kPlain, Path::kMmx}) EXPECT_EQ(rgb(path, 255), 0xFFFFFFu) << Name(path);
}

// Pixels worked out by hand from the conversion rules, at the four dither positions
// (even row even pixel, even row odd pixel, odd row even pixel, odd row odd pixel).
TEST_F(ConverterTest, HandComputedPixels) {
  struct Case {
    uint32_t code;
    uint8_t y, cb, cr;
    uint32_t mmx[4], plain[4];
  } cases[] = {
      {3,
       120,
       128,
       128,
       {0x787a78, 0x787a78, 0x787a78, 0x787a78},
       {0x797979, 0x797979, 0x797979, 0x797979}},
      {3,
       100,
       140,
       120,
       {0x546479, 0x546479, 0x546479, 0x546479},
       {0x516575, 0x516575, 0x516575, 0x516575}},
      {3,
       180,
       100,
       150,
       {0xe2b985, 0xe2b985, 0xe2b985, 0xe2b985},
       {0xdfbb83, 0xdfbb83, 0xdfbb83, 0xdfbb83}},
      {10, 120, 128, 128, {0x7bcf, 0x7bef, 0x7bcf, 0x7bef}, {0x7bcf, 0x7bef, 0x7bcf, 0x7bef}},
      {10, 180, 100, 150, {0xe5d0, 0xe5d1, 0xe5d0, 0xedf1}, {0xddd0, 0xe5f0, 0xe5f0, 0xe611}},
      {10, 60, 170, 90, {0x211, 0x231, 0x211, 0x231}, {0x211, 0x231, 0x231, 0x251}},
      {9, 120, 128, 128, {0x3def, 0x3def, 0x3def, 0x3e0f}, {0x3def, 0x3def, 0x3def, 0x3def}},
      {9, 180, 100, 150, {0x72f0, 0x72f1, 0x72f0, 0x76f1}, {0x6ef0, 0x72f0, 0x72f0, 0x7311}},
      {12, 120, 128, 128, {0x79e7, 0x79f8, 0x79e7, 0x79f8}, {0x79e7, 0x8208, 0x7df7, 0x8618}},
      {12, 100, 140, 120, {0x5597, 0x5598, 0x5597, 0x5598}, {0x5197, 0x59b7, 0x55a7, 0x5dc8}},
      {0, 120, 128, 128, {0x5b, 0xa4, 0xa4, 0xa4}, {0x5b, 0xa4, 0xa4, 0xa4}},
      {0, 180, 100, 150, {0xaf, 0xb7, 0xb7, 0xb7}, {0xae, 0xb7, 0xb7, 0xb7}},
  };
  for (const Case& c : cases) {
    for (Path path : {Path::kPlain, Path::kMmx}) {
      ASSERT_TRUE(Select(path, c.code, false));
      const uint32_t* expected = path == Path::kMmx ? c.mmx : c.plain;
      for (int row = 0; row < 2; ++row) {
        const auto out = Convert(Flat(2, c.y, c.cb, c.cr), 0, 2, row);
        for (int x = 0; x < 2; ++x) {
          EXPECT_EQ(Pixel(out, x, state_.bytes_per_pixel), expected[2 * row + x])
              << "code " << c.code << " " << Name(path) << " y " << int{c.y} << " row " << row
              << " x " << x;
        }
      }
    }
  }
}

TEST_F(ConverterTest, AlphaFieldsDropLowBits) {
  struct Case {
    uint32_t code;
    uint32_t mask, expected;  // alpha field for alpha sample 0xB7
  } cases[] = {{kArgb32, 0xFF000000, 0xB7000000},
               {kAbgr32, 0xFF000000, 0xB7000000},
               {kArgb4444, 0xF000, 0xB000},
               {kArgb1555, 0x8000, 0x8000}};
  for (const Case& c : cases) {
    for (Path path : {Path::kPlain, Path::kMmx}) {
      ASSERT_TRUE(Select(path, c.code, true));
      const auto out = Convert(Flat(4, 120, 128, 128, 0xB7), 0, 4, 1);
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(Pixel(out, x, state_.bytes_per_pixel) & c.mask, c.expected)
            << c.code << Name(path);
      }
    }
  }
}

TEST_F(ConverterTest, AlphaLayoutWithoutAlphaPlaneIsTheOpaqueLayout) {
  const Row row = Random(64, 7);
  for (Path path : {Path::kPlain, Path::kMmx}) {
    for (auto [alpha_code, opaque_code] : {std::pair{kArgb32, kRgb32}, {kAbgr32, kBgr32}}) {
      ASSERT_TRUE(Select(path, alpha_code, false));
      const auto with_code5 = Convert(row, 0, 64);
      ASSERT_TRUE(Select(path, opaque_code, false));
      EXPECT_EQ(with_code5, Convert(row, 0, 64)) << Name(path);
    }
  }
}

TEST_F(ConverterTest, PackedYuvCopiesSamples) {
  Row row{{10, 11, 12, 13}, {}, {30, 31}, {20, 21}};
  row.alpha.assign(4, 0);
  struct Case {
    uint32_t flags;
    int x, n;
    std::vector<uint8_t> expected;
  } cases[] = {
      {kYuy2, 0, 4, {10, 20, 11, 30, 12, 21, 13, 31}},
      {kUyvy, 0, 4, {20, 10, 30, 11, 21, 12, 31, 13}},
      {kYuy2, 1, 3, {11, 30, 12, 21, 13, 31}},  // lone odd pixel: Y, Cr
      {kUyvy, 1, 2, {30, 11, 21, 12}},          // lone even pixel left over: Cb, Y
      {kYuy2 | (3u << 28), 1, 2, {11, 20, 11, 30, 12, 21, 12, 31}},
      {kUyvy | (4u << 28), 0, 2, {20, 10, 30, 10, 20, 11, 30, 11}},
  };
  for (const Case& c : cases) {
    for (Path path : {Path::kPlain, Path::kMmx}) {
      ASSERT_TRUE(Select(path, c.flags, false));
      auto out = Convert(row, c.x, c.n);
      out.resize(c.expected.size());
      EXPECT_EQ(out, c.expected) << std::hex << c.flags << " x " << c.x << " " << Name(path);
    }
  }
}

// A run that starts anywhere and has any length writes exactly the bytes that the
// whole row gives at those positions: odd starts take the chroma of x - 1, and a
// left-out last pixel converted alone matches too.
TEST_F(ConverterTest, AnyRunMatchesTheWholeRow) {
  const int kWidth = 21;
  const Row row = Random(kWidth, 3);
  for (Path path : {Path::kPlain, Path::kMmx}) {
    for (uint32_t code = 0; code < kYv12; ++code) {
      for (bool alpha : {false, true}) {
        ASSERT_TRUE(Select(path, code, alpha));
        if (state_.uses_row_buffer) continue;  // 24-bit rows are packed by the row writer
        const int bytes = state_.bytes_per_pixel;
        for (int dither = 0; dither < 2; ++dither) {
          const auto whole = Convert(row, 0, kWidth, dither);
          for (int x = 0; x < kWidth; ++x) {
            for (int n = 1; x + n <= kWidth; ++n) {
              const auto part = Convert(row, x, n, dither);
              ASSERT_EQ(0, std::memcmp(part.data(), whole.data() + x * bytes, n * bytes))
                  << "code " << code << " " << Name(path) << " x " << x << " n " << n;
              ASSERT_EQ(part[n * bytes], 0xEE) << "wrote past the run";
            }
          }
        }
      }
    }
  }
}

TEST_F(ConverterTest, RunLeavesOutALastPixelOfOtherParity) {
  const Row row = Random(8, 1);
  for (Path path : {Path::kPlain, Path::kMmx}) {
    ASSERT_TRUE(Select(path, kRgb565, false));
    struct Case {
      int x, n, left;
    } cases[] = {{0, 4, 0}, {0, 5, 1}, {1, 4, 1}, {1, 3, 0}, {1, 1, 0}, {2, 1, 0}};
    for (const Case& c : cases) {
      std::vector<uint8_t> out(16);
      ConvertContext context{out.data(),
                             row.luma.data() + c.x,
                             row.cr.data() + c.x / 2,
                             row.cb.data() + c.x / 2,
                             nullptr,
                             0};
      EXPECT_EQ(state_.convert_run(state_, context, c.n, c.x), c.left) << c.x << "," << c.n;
      EXPECT_EQ(context.luma, row.luma.data() + c.x + c.n - c.left);
      EndConversion(state_);
    }
  }
}

// The two paths use different arithmetic; on studio-range samples (luma 16-235, chroma
// 16-240) they agree within a few levels per component. Outside it the plain path clamps
// luma before adding chroma and the MMX path does not.
TEST_F(ConverterTest, MmxAndPlainAgreeWithinTheirSpread) {
  const int kWidth = 4096;
  Row row = Random(kWidth, 11);
  for (uint8_t& y : row.luma) y = static_cast<uint8_t>(16 + y % 220);
  for (auto* plane : {&row.cr, &row.cb}) {
    for (uint8_t& c : *plane) c = static_cast<uint8_t>(16 + c % 225);
  }
  ASSERT_TRUE(Select(Path::kMmx, kRgb32, false));
  const auto mmx = Convert(row, 0, kWidth);
  ASSERT_TRUE(Select(Path::kPlain, kRgb32, false));
  const auto plain = Convert(row, 0, kWidth);
  int worst = 0;
  for (int i = 0; i < kWidth * 4; ++i) worst = std::max(worst, std::abs(mmx[i] - plain[i]));
  EXPECT_LE(worst, 6);  // three truncated products and the clamped luma table
}

TEST_F(ConverterTest, Code11PutsItsSixBitRedAtBit11) {
  for (Path path : {Path::kPlain, Path::kMmx}) {
    ASSERT_TRUE(Select(path, kRgb655, false));
    const auto white = Convert(Flat(2, 255, 128, 128), 0, 2);
    // Red's top bit falls off the 16-bit pixel and bit 5 stays empty.
    EXPECT_EQ(Pixel(white, 0, 2), 0xFFDFu) << Name(path);
  }
}

}  // namespace
}  // namespace vx
