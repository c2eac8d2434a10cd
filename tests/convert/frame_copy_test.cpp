// The frame copy: geometry of the scaling modes, pitch, areas, partial copies, flags.
#include "player/runtime/frame_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "player/codec/cpu_features.h"
#include "player/codec/pixel_format.h"
#include "tests/convert/guarded_buffer.h"

namespace vx {
namespace {

// Fill value for bytes that a copy must leave alone. Any byte still equal to it counts as not
// written.
constexpr uint8_t kUntouched = 0xEE;
// Places a scaling mode in the flags' scaling field; for example, Mode(3) gives doubled width.
constexpr uint32_t Mode(uint32_t mode) {
  return mode << kCopyScalingShift;
}

// Rounds up to a multiple of 8: 13 gives 16, and 7 gives 8.
uint32_t RoundUp8(uint32_t v) {
  return (v + 7) & ~7u;
}

// A hand-built picture whose planes each end at a page boundary, with random samples.
class TestPicture {
 public:
  // Plane sizes are the display size rounded up to multiples of 8, with chroma taken from half the
  // size rounded up. For example, 13 x 7 gives 16 x 8 luma and 8 x 8 chroma (7 -> 8, 4 -> 8). The
  // changed-cell map starts all zero, so a partial copy changes nothing until a test marks cells.
  TestPicture(int width, int height, bool alpha, uint32_t seed) {
    frames.picture_count = 1;
    frames.luma_width = RoundUp8(width);
    frames.luma_height = RoundUp8(height);
    frames.chroma_width = RoundUp8((width + 1) / 2);
    frames.chroma_height = RoundUp8((height + 1) / 2);
    std::mt19937 rng(seed);
    for (int p = 0; p < 4; ++p) {
      // The alpha plane has the luma size.
      const bool luma_sized = p == kLumaPlane || p == kAlphaPlane;
      const uint32_t w = luma_sized ? frames.luma_width : frames.chroma_width;
      const uint32_t h = luma_sized ? frames.luma_height : frames.chroma_height;
      PlaneSlot& slot = frames.pictures[0].planes[p];
      // Luma and both chroma planes are always present; alpha is present only when asked for.
      slot.wanted = p == kAlphaPlane ? alpha : 1;
      if (!slot.wanted) continue;
      buffers_[p] = std::make_unique<GuardedBuffer>(size_t{w} * h);
      slot.samples = buffers_[p]->data();
      // The pitch equals the padded width, so the plane's last row ends exactly at the end of its
      // buffer.
      slot.pitch = static_cast<int32_t>(w);
      for (size_t i = 0; i < buffers_[p]->size(); ++i)
        slot.samples[i] = static_cast<uint8_t>(rng());
    }
    source.frames = &frames;
    source.frame_width = width;
    source.frame_height = height;
    // 64 x 64 cells, one byte each, with 64 per band. The partial-copy test marks the cell at
    // (band, column) at index band * 64 + column, for cells of 16 x 16 pixels.
    cells.assign(64 * 64, 0);
    map = {cells.data(), 64};
    source.changed = &map;
  }

  PlaneSlot& plane(int index) { return frames.pictures[0].planes[index]; }
  // Copies the whole buffer of plane to, so both planes must exist and be the same size. The tests
  // call it only between pictures of equal size.
  void CopyPlaneFrom(const TestPicture& other, int to, int from) {
    std::memcpy(plane(to).samples, other.frames.pictures[0].planes[from].samples,
                buffers_[to]->size());
  }
  void FillPlane(int index, uint8_t value) {
    std::memset(plane(index).samples, value, buffers_[index]->size());
  }

  FrameBufferSet frames;
  FrameCopySource source;
  std::vector<uint8_t> cells;
  ChangedCellMap map;

 private:
  std::unique_ptr<GuardedBuffer> buffers_[4];
};

// The bytes a target needs: rows times |pitch|, plus, for YV12, two chroma planes of height / 2
// rows at |pitch| / 2. For example, pitch 12 and height 5 give 60 + 2 * 2 * 6 = 84.
size_t BufferSize(uint32_t code, ptrdiff_t pitch, int height) {
  const size_t rows = size_t(std::abs(pitch)) * height;
  return code == kYv12 ? rows + 2 * size_t(height / 2) * (std::abs(pitch) / 2) : rows;
}

// Destination geometry passed to CopyFrameToBuffer together with the data pointer. A negative
// pitch writes the rows bottom-up.
struct Target {
  ptrdiff_t pitch;
  int height;
};

// Copies into a buffer filled with kUntouched (or `start`); returns the buffer.
std::vector<uint8_t> Copy(TestPicture& picture, uint32_t flags, CopyArea area, Target target,
                          std::vector<uint8_t> start = {}, bool* copied = nullptr) {
  // A non-empty start buffer is copied over as it is, which is how partial copies land on an older
  // frame.
  std::vector<uint8_t> buffer = std::move(start);
  if (buffer.empty())
    buffer.assign(BufferSize(flags & kCopyFormatMask, target.pitch, target.height), kUntouched);
  // The buffer is returned whatever the copy reports; the boolean result goes to copied when that
  // is given.
  const bool result =
      CopyFrameToBuffer(picture.source, {buffer.data(), target.pitch, target.height}, area, flags);
  if (copied) *copied = result;
  return buffer;
}

// The display area of a picture under the flags (and the movie's flags).
CopyArea Whole(const TestPicture& picture, uint32_t flags) {
  // ScalingMode reads the request flags ORed with the movie's own flags.
  const DisplaySize size =
      ScaledDisplaySize(picture.source.frame_width, picture.source.frame_height,
                        ScalingMode(flags | picture.source.movie_flags));
  return {0, 0, int(size.width), int(size.height)};
}

Target Tight(const TestPicture& picture, uint32_t flags, int padding = 0) {
  const CopyArea area = Whole(picture, flags);
  // The pitch is the display width in bytes plus the padding; for example, 13 pixels of 4 bytes
  // with padding 5 gives 57.
  return {ptrdiff_t(area.width) * BytesPerPixel(flags & kCopyFormatMask) + padding, area.height};
}

// Indexes with a positive pitch only. Tests that use bottom-up buffers read them top-down with the
// pitch's magnitude.
std::vector<uint8_t> Row(const std::vector<uint8_t>& buffer, ptrdiff_t pitch, int row, int bytes) {
  const auto begin = buffer.begin() + row * pitch;
  return {begin, begin + bytes};
}

class FrameCopyTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter true runs the MMX path and is skipped on CPUs without MMX. False masks MMX out
  // of the feature set, so selection falls back to the plain path.
  void SetUp() override {
    if (GetParam()) {
      if (!(CpuFeatures() & kCpuMmx)) GTEST_SKIP() << "no MMX";
    } else {
      SetCpuFeatureMask(~uint32_t{kCpuMmx});
    }
  }
  // Restores the full feature mask so that later tests select converters as usual.
  void TearDown() override { SetCpuFeatureMask(~0u); }

  // Converts one picture row as a run, with the given dither pattern.
  std::vector<uint8_t> ConvertRow(TestPicture& picture, uint32_t flags, int row, int dither) {
    ConverterState state;
    EXPECT_TRUE(SelectConverter(state, flags, false));
    const Picture& p = picture.frames.pictures[0];
    const int width = int(picture.source.frame_width);
    std::vector<uint8_t> out(size_t(width) * state.bytes_per_pixel);
    ConvertContext c;
    c.dest = out.data();
    c.luma = p.planes[kLumaPlane].samples + row * p.planes[kLumaPlane].pitch;
    c.cr = p.planes[kFirstChromaPlane].samples + row / 2 * p.planes[kFirstChromaPlane].pitch;
    c.cb = p.planes[kSecondChromaPlane].samples + row / 2 * p.planes[kSecondChromaPlane].pitch;
    c.dither_row = dither;
    if (state.convert_run(state, c, width, 0)) state.convert_run(state, c, 1, width - 1);
    EndConversion(state);
    return out;
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, FrameCopyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mmx" : "Plain"; });

TEST_P(FrameCopyTest, WholeCopyWritesEachRowOnceAndNothingElse) {
  TestPicture picture(13, 7, false, 1);
  for (uint32_t code : {kPalette8, kRgb32, kRgb565, kYuy2, kArgb4444}) {
    const Target target = Tight(picture, code, 5);
    const auto buffer = Copy(picture, code, Whole(picture, code), target);
    const int bytes = 13 * BytesPerPixel(code);
    for (int row = 0; row < 7; ++row) {
      // Each row must equal the reference conversion with dither row & 1, and the 5 padding bytes
      // after each row must keep kUntouched.
      EXPECT_EQ(Row(buffer, target.pitch, row, bytes), ConvertRow(picture, code, row, row & 1))
          << "code " << code << " row " << row;
      for (int pad = 0; pad < 5; ++pad)
        EXPECT_EQ(buffer[row * target.pitch + bytes + pad], kUntouched);
    }
  }
}

TEST_P(FrameCopyTest, TwentyFourBitRowsArePackedThroughTheRowBuffer) {
  TestPicture picture(300, 3, false, 2);  // more than one 128-pixel chunk per row
  const auto rgb24 = Copy(picture, kRgb24, Whole(picture, kRgb24), Tight(picture, kRgb24));
  const auto bgr24 = Copy(picture, kBgr24, Whole(picture, kBgr24), Tight(picture, kBgr24));
  const auto rgb32 = Copy(picture, kRgb32, Whole(picture, kRgb32), Tight(picture, kRgb32));
  // Packed 24-bit rows hold the first three bytes of each 32-bit pixel. kBgr24's first byte is
  // byte 2 of the 32-bit pixel.
  for (int i = 0; i < 300 * 3; ++i) {
    ASSERT_EQ(0, std::memcmp(&rgb24[3 * i], &rgb32[4 * i], 3)) << i;
    ASSERT_EQ(bgr24[3 * i], rgb32[4 * i + 2]) << i;
  }
}

// Each scaling mode against the unscaled copy, with odd sizes: doubled rows, rows left
// between interlaced ones, doubled pixels, and mode 6's half set of rows.
TEST_P(FrameCopyTest, ScalingModeGeometry) {
  // An 11 x 7 picture makes every doubling land on odd sizes.
  TestPicture picture(11, 7, false, 3);
  for (uint32_t code : {kRgb32, kRgb24}) {
    const int bytes = BytesPerPixel(code);
    const Target plain_target = Tight(picture, code);
    const auto plain = Copy(picture, code, Whole(picture, code), plain_target);
    auto source_pixel = [&](int x, int y) {
      return std::vector<uint8_t>(plain.begin() + y * plain_target.pitch + x * bytes,
                                  plain.begin() + y * plain_target.pitch + (x + 1) * bytes);
    };
    for (uint32_t mode = 1; mode <= 6; ++mode) {
      const uint32_t flags = code | Mode(mode);
      const Target target = Tight(picture, flags);
      const auto buffer = Copy(picture, flags, Whole(picture, flags), target);
      // Modes 3, 4 and 5 double the width; modes 1, 2, 4 and 5 double the rows.
      const bool wide = mode >= 3 && mode <= 5;
      const bool tall = mode == 1 || mode == 2 || mode == 4 || mode == 5;
      for (int y = 0; y < target.height; ++y) {
        const int source_y = tall ? y / 2 : y;
        // Modes 2 and 5 write only even rows and leave the others untouched. Mode 6 writes the
        // even rows among the first 6, which is 3 rows for 7 picture rows. All other modes write
        // every row.
        const bool written = (mode == 2 || mode == 5) ? y % 2 == 0
                             : mode == 6              ? y % 2 == 0 && y < 6  // 7 / 2 = 3 rows
                                                      : true;
        for (int x = 0; x < int(target.pitch) / bytes; ++x) {
          const std::vector<uint8_t> got(buffer.begin() + y * target.pitch + x * bytes,
                                         buffer.begin() + y * target.pitch + (x + 1) * bytes);
          if (written) {
            // A doubled pixel comes from source column x / 2, so destination columns 20 and 21
            // both read source column 10.
            ASSERT_EQ(got, source_pixel(wide ? x / 2 : x, source_y))
                << "code " << code << " mode " << mode << " at " << x << "," << y;
          } else {
            ASSERT_EQ(got, std::vector<uint8_t>(bytes, kUntouched))
                << "mode " << mode << " row " << y;
          }
        }
      }
    }
  }
}

TEST_P(FrameCopyTest, NegativePitchWritesRowsBottomUp) {
  TestPicture picture(9, 5, false, 4);
  for (uint32_t flags : {kRgb565, kRgb565 | Mode(1), kRgb24 | Mode(4), kYuy2 | Mode(2)}) {
    const Target down = Tight(picture, flags, 3);
    // The same target with the pitch negated. Row r of the top-down copy must equal row height - 1
    // - r of the bottom-up copy, padding bytes included.
    const Target up{-down.pitch, down.height};
    const auto top_down = Copy(picture, flags, Whole(picture, flags), down);
    const auto bottom_up = Copy(picture, flags, Whole(picture, flags), up);
    for (int row = 0; row < down.height; ++row) {
      EXPECT_EQ(Row(bottom_up, down.pitch, down.height - 1 - row, int(down.pitch)),
                Row(top_down, down.pitch, row, int(down.pitch)))
          << std::hex << flags << " row " << row;
    }
  }
}

TEST_P(FrameCopyTest, AreaLandsWhereItsSourceBelongs) {
  TestPicture picture(12, 8, false, 5);
  // The expected rectangle is [x0, x1) x [y0, y1) in destination pixels. Under doubling, both ends
  // of the area are halved rounding down and then doubled back. For example, mode 3 columns [1, 5)
  // become source [0, 2) and so destination [0, 4), and mode 4's [5, 8) becomes [2, 4) and then
  // [4, 8).
  struct Case {
    uint32_t flags;
    CopyArea area;
    int x0, y0, x1, y1;  // destination pixels expected written
  } cases[] = {
      {kRgb565, {3, 2, 5, 3}, 3, 2, 8, 5},
      {kRgb565, {-4, 6, 100, 100}, 0, 6, 12, 8},        // clipped to the display
      {kRgb565 | Mode(3), {1, 0, 4, 2}, 0, 0, 4, 2},    // columns [1, 5) map to source [0, 2)
      {kRgb565 | Mode(1), {0, 3, 12, 2}, 0, 2, 12, 4},  // rows [3, 5) map to source row 1
      {kRgb565 | Mode(4), {5, 5, 3, 3}, 4, 4, 8, 8},
  };
  for (const Case& c : cases) {
    const Target target = Tight(picture, c.flags);
    const auto whole = Copy(picture, c.flags, Whole(picture, c.flags), target);
    const auto part = Copy(picture, c.flags, c.area, target);
    for (int y = 0; y < target.height; ++y) {
      for (int x = 0; x < int(target.pitch) / 2; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        const size_t i = y * target.pitch + 2 * x;
        // Pixels outside the rectangle keep kUntouched, and pixels inside match the whole copy.
        // Only the first byte of each 2-byte pixel is compared.
        ASSERT_EQ(part[i], inside ? whole[i] : kUntouched)
            << std::hex << c.flags << std::dec << " at " << x << "," << y;
      }
    }
  }
}

TEST_P(FrameCopyTest, AreaThatMapsToNothingCopiesNothing) {
  TestPicture picture(12, 8, false, 6);
  // Each area is empty after mapping: mode 3 columns [0, 1) halve to [0, 0), mode 1 rows [4, 5)
  // halve to [2, 2), x 12 lies at the right edge of the 12-wide display, and the last area has
  // width 0.
  for (auto [flags, area] : {std::pair{kRgb32 | Mode(3), CopyArea{0, 0, 1, 8}},
                             {kRgb32 | Mode(1), CopyArea{0, 4, 12, 1}},
                             {kRgb32, CopyArea{12, 0, 5, 5}},
                             {kRgb32, CopyArea{2, 2, 0, 3}}}) {
    bool copied = true;
    const auto buffer = Copy(picture, flags, area, Tight(picture, flags), {}, &copied);
    // A copy of nothing returns false and leaves the whole buffer at kUntouched.
    EXPECT_FALSE(copied);
    EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), kUntouched));
  }
}

// Dithered rows keep the pattern of their picture row whatever row the area starts at;
// mode 6 alternates the pattern per copied row.
TEST_P(FrameCopyTest, DitherPatternFollowsTheRows) {
  TestPicture picture(10, 6, false, 7);
  for (uint32_t code : {kRgb565, kPalette8, kArgb4444}) {
    const Target target = Tight(picture, code);
    const auto whole = Copy(picture, code, Whole(picture, code), target);
    // An area starting at odd row 3 must reproduce rows 3 to 5 of the whole copy. So the dither
    // comes from the picture row, not from the area's first row.
    const auto from_odd_row = Copy(picture, code, {0, 3, 10, 3}, target);
    for (int row = 3; row < 6; ++row) {
      EXPECT_EQ(Row(from_odd_row, target.pitch, row, int(target.pitch)),
                Row(whole, target.pitch, row, int(target.pitch)));
    }
    // Mode 6 copies picture rows 0, 2 and 4, and the k-th copied row uses dither k & 1. So row 2
    // gets the odd pattern even though its picture row is even.
    const auto interlaced = Copy(picture, code | Mode(6), Whole(picture, code), target);
    for (int copied = 0; copied < 3; ++copied) {
      EXPECT_EQ(Row(interlaced, target.pitch, 2 * copied, int(target.pitch)),
                ConvertRow(picture, code, 2 * copied, copied & 1))
          << "code " << code << " copied row " << copied;
    }
  }
}

// A partial copy over an older picture changes exactly the marked cells of the area.
TEST_P(FrameCopyTest, PartialCopyReplacesOnlyChangedCells) {
  // Different seeds give two different 70 x 40 pictures, and cells are marked only in after.
  TestPicture before(70, 40, false, 8), after(70, 40, false, 9);
  after.cells[0 * 64 + 1] = 1;                            // band 0, x 16-31
  after.cells[1 * 64 + 0] = after.cells[1 * 64 + 1] = 1;  // band 1, x 0-31 in one run
  after.cells[2 * 64 + 4] = 1;                            // band 2, x 64-69 (edge)
  // Cells are 16 x 16 picture pixels, and this predicate matches the marks set above.
  auto changed = [](int x, int y) {
    const int cx = x / 16, band = y / 16;
    return (band == 0 && cx == 1) || (band == 1 && cx <= 1) || (band == 2 && cx == 4);
  };
  for (uint32_t flags : {kRgb565, kRgb24, kYuy2, kRgb565 | Mode(4), kRgb565 | Mode(6)}) {
    for (CopyArea area : {Whole(after, flags), CopyArea{5, 3, 60, 36}}) {
      const Target target = Tight(after, flags);
      const int bytes = BytesPerPixel(flags & kCopyFormatMask);
      // A scale of 2 maps mode 4's doubled destination pixels back to picture cells; the other
      // flags here use 1.
      const int scale = ScalingMode(flags) == 4 ? 2 : 1;
      const auto old_frame = Copy(before, flags, Whole(before, flags), target);
      // The same area copied whole over the old frame.
      const auto whole_area = Copy(after, flags | kCopyWhole, area, target, old_frame);
      // A low change level keeps the copy partial, and the partial copy must leave the level
      // unchanged.
      after.source.change_level = 10;
      const auto partial = Copy(after, flags, area, target, old_frame);
      EXPECT_EQ(after.source.change_level, 10);
      for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < int(target.pitch) / bytes; ++x) {
          // Marked cells take the bytes of the whole-area copy, and all other pixels keep the old
          // frame. Since whole_area equals the old frame outside {5, 3, 60, 36}, marked cells
          // outside that area stay unchanged.
          const auto& expected = changed(x / scale, y / scale) ? whole_area : old_frame;
          const size_t i = y * target.pitch + x * bytes;
          ASSERT_EQ(0, std::memcmp(&partial[i], &expected[i], bytes))
              << std::hex << flags << std::dec << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_P(FrameCopyTest, WholeCopyWhenMuchChangedOrAsked) {
  TestPicture before(40, 20, false, 10), after(40, 20, false, 11);
  const Target target = Tight(after, kRgb32);
  const auto old_frame = Copy(before, kRgb32, Whole(before, kRgb32), target);
  const auto new_frame = Copy(after, kRgb32, Whole(after, kRgb32), target);
  // A level of 75 or more, or kCopyWhole, makes the copy whole and sets the level to 100. At 74,
  // with no cells marked, nothing is written and the old frame stays.
  struct Case {
    int level;
    uint32_t flags;
    bool whole;
  } cases[] = {{74, 0, false}, {75, 0, true}, {10, kCopyWhole, true}};
  for (const Case& c : cases) {
    after.source.change_level = c.level;
    const auto buffer = Copy(after, kRgb32 | c.flags, Whole(after, kRgb32), target, old_frame);
    EXPECT_EQ(buffer == new_frame, c.whole) << c.level;
    EXPECT_EQ(after.source.change_level, c.whole ? 100 : c.level);
  }
}

TEST_P(FrameCopyTest, GrayscaleReadsNeutralChroma) {
  // Both pictures use the same seed, so they share luma. Their 600-pixel rows are longer than 256
  // pixels.
  TestPicture colour(600, 4, false, 12), gray(600, 4, false, 12);  // rows longer than 256
  gray.FillPlane(kFirstChromaPlane, 128);
  gray.FillPlane(kSecondChromaPlane, 128);
  for (uint32_t flags : {kRgb32, kRgb24, kRgb565 | Mode(3), kYuy2, kUyvy | Mode(5), kYv12}) {
    const Target target = Tight(colour, flags);
    // The copy's grayscale flag must give the same bytes as truly neutral chroma, for an area that
    // starts at odd column 1.
    EXPECT_EQ(Copy(colour, flags | kCopyGrayscale, {1, 0, 599, 4}, target),
              Copy(gray, flags, {1, 0, 599, 4}, target))
        << std::hex << flags;
    colour.source.movie_flags = kCopyGrayscale;  // the movie's own grayscale bit
    EXPECT_EQ(Copy(colour, flags, {1, 0, 599, 4}, target),
              Copy(gray, flags, {1, 0, 599, 4}, target));
    // Cleared so that the next format starts without the movie's grayscale bit.
    colour.source.movie_flags = 0;
  }
}

TEST_P(FrameCopyTest, ShowAlphaSwapsLumaAndAlpha) {
  // The same seed gives equal pictures; swapped then exchanges the luma and alpha planes.
  TestPicture original(20, 6, true, 13), swapped(20, 6, true, 13);
  swapped.CopyPlaneFrom(original, kLumaPlane, kAlphaPlane);
  swapped.CopyPlaneFrom(original, kAlphaPlane, kLumaPlane);  // code 5's alpha field shows luma
  for (uint32_t code : {kRgb32, kArgb32, kRgb565, kYuy2, kYv12}) {
    const Target target = Tight(original, code);
    // kCopyShowAlpha must equal converting with the two planes exchanged, for opaque, alpha and
    // YUV layouts alike.
    EXPECT_EQ(Copy(original, code | kCopyShowAlpha, Whole(original, code), target),
              Copy(swapped, code, Whole(swapped, code), target))
        << code;
  }
  // Without an alpha plane the request is dropped.
  TestPicture opaque(20, 6, false, 14);
  const Target target = Tight(opaque, kRgb32);
  EXPECT_EQ(Copy(opaque, kRgb32 | kCopyShowAlpha, Whole(opaque, kRgb32), target),
            Copy(opaque, kRgb32, Whole(opaque, kRgb32), target));
}

TEST_P(FrameCopyTest, OlderVersionsHandChromaInTheOtherOrder) {
  // older holds the chroma planes exchanged and marks this with kCopyChromaSwapped, so every
  // layout must come out identical to newer.
  TestPicture newer(16, 4, false, 15), older(16, 4, false, 15);
  older.CopyPlaneFrom(newer, kFirstChromaPlane, kSecondChromaPlane);
  older.CopyPlaneFrom(newer, kSecondChromaPlane, kFirstChromaPlane);
  older.source.movie_flags = kCopyChromaSwapped;
  for (uint32_t code : {kRgb32, kYuy2, kYv12}) {
    const Target target = Tight(newer, code);
    EXPECT_EQ(Copy(older, code, Whole(older, code), target),
              Copy(newer, code, Whole(newer, code), target))
        << code;
  }
}

TEST_P(FrameCopyTest, Yv12PlaneLayout) {
  TestPicture picture(10, 5, false, 16);  // odd height: the last row has no chroma row
  const Picture& p = picture.frames.pictures[0];
  for (bool bottom_up : {false, true}) {
    for (uint32_t mode : {0u, 3u}) {
      // Mode 3 doubles the width to 20. Rows are 2 bytes wider than shown, and chroma rows use
      // half the luma pitch. Odd height 5 gives 5 / 2 = 2 chroma rows.
      const int width = mode == 3 ? 20 : 10;
      const ptrdiff_t pitch = width + 2;
      const int height = 5, chroma_rows = 2;
      const ptrdiff_t chroma_pitch = pitch / 2;
      const auto buffer = Copy(picture, kYv12 | Mode(mode), {0, 0, width, height},
                               {bottom_up ? -pitch : pitch, height});
      // For example, pitch 12 and height 5 give 60 luma bytes plus 2 * 2 * 6 chroma bytes.
      ASSERT_EQ(buffer.size(), size_t(pitch * height + 2 * chroma_rows * chroma_pitch));
      for (int row = 0; row < height; ++row) {
        // Bottom-up reverses the rows within each plane, but the planes stay in Y, Cr, Cb order
        // from the start of the buffer.
        const uint8_t* y = buffer.data() + (bottom_up ? height - 1 - row : row) * pitch;
        for (int x = 0; x < width; ++x) {
          // x * 10 / width is x in mode 0 and x / 2 in mode 3.
          ASSERT_EQ(
              y[x],
              p.planes[kLumaPlane].samples[row * p.planes[kLumaPlane].pitch + x * 10 / width]);
        }
        EXPECT_EQ(y[width], kUntouched);
      }
      const uint8_t* cr_plane = buffer.data() + pitch * height;
      // Cb starts after Cr's chroma_rows * chroma_pitch bytes.
      const uint8_t* planes[2] = {cr_plane, cr_plane + chroma_rows * chroma_pitch};
      const int order[2] = {kFirstChromaPlane, kSecondChromaPlane};  // Cr, then Cb
      for (int i = 0; i < 2; ++i) {
        const PlaneSlot& source = p.planes[order[i]];
        for (int row = 0; row < chroma_rows; ++row) {
          const uint8_t* c = planes[i] + (bottom_up ? chroma_rows - 1 - row : row) * chroma_pitch;
          for (int x = 0; x < width / 2; ++x) {
            ASSERT_EQ(c[x], source.samples[row * source.pitch + (mode == 3 ? x / 2 : x)])
                << "plane " << i << " row " << row << " x " << x << " mode " << mode;
          }
        }
      }
    }
  }
}

// Every layout and scaling mode into a buffer that ends at a page boundary, from planes
// that end at one, with tight odd pitches: any access past either end faults.
TEST_P(FrameCopyTest, NothingWrittenOrReadPastTheBuffers) {
  // A 15 x 9 picture with alpha gives odd sizes and every plane, so the show-alpha paths run as
  // well.
  TestPicture picture(15, 9, true, 17);
  for (uint32_t code = 0; code < uint32_t(kPixelFormatCount); ++code) {
    for (uint32_t mode = 0; mode <= 7; ++mode) {
      for (int sign : {1, -1}) {
        // Mode 7 is tried only together with kCopyShowAlpha. kCopyWhole asks for a whole copy, so
        // the unmarked cell map does not skip any rows.
        const uint32_t flags = code | Mode(mode) | (mode == 7 ? kCopyShowAlpha : 0u);
        const Target tight = Tight(picture, flags);
        // Sized exactly by BufferSize, so the buffer ends at the last byte the copy may need.
        GuardedBuffer buffer(BufferSize(code, tight.pitch, tight.height));
        CopyFrameToBuffer(picture.source, {buffer.data(), sign * tight.pitch, tight.height},
                          Whole(picture, flags), flags | kCopyWhole);
        const Target short_target{sign * tight.pitch, tight.height - 1};  // fewer rows than shown
        // Results are not checked; the copy only has to stay inside a target that is one row
        // shorter than the display.
        GuardedBuffer short_buffer(BufferSize(code, tight.pitch, short_target.height));
        CopyFrameToBuffer(picture.source,
                          {short_buffer.data(), short_target.pitch, short_target.height},
                          Whole(picture, flags), flags | kCopyWhole);
      }
    }
  }
}

}  // namespace
}  // namespace vx
