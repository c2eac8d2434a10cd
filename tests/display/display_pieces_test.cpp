// The display buffer's portable rules: stretch kinds, area placement, DIB width, YV12
// pitch, black fills, surface layouts, colour keys and the display-mode search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/display/display_buffer.h"
#include "player/display/display_clear.h"
#include "player/display/display_geometry.h"
#include "player/display/display_mode_search.h"
#include "player/display/stretch_kinds.h"
#include "player/display/surface_format.h"

namespace vx {
namespace {

// Sets one capability at a time through a member pointer and checks its mask alone, while
// collecting every capability in one struct to check that the OR of all masks equals both the
// all-true result and kAllStretchKinds.
TEST(StretchKinds, EachCapabilityAllowsItsKinds) {
  struct Case {
    bool StretchCapabilities::*capability;
    uint32_t allowed;
  } cases[] = {
      {&StretchCapabilities::stretch_x, 0xC0000000u},
      {&StretchCapabilities::stretch_x_whole, 0x80000000u},
      {&StretchCapabilities::shrink_x, 0x30000000u},
      {&StretchCapabilities::shrink_x_whole, 0x20000000u},
      {&StretchCapabilities::stretch_y, 0x0C000000u},
      {&StretchCapabilities::stretch_y_whole, 0x08000000u},
      {&StretchCapabilities::shrink_y, 0x03000000u},
      {&StretchCapabilities::shrink_y_whole, 0x02000000u},
  };
  uint32_t all = 0;
  StretchCapabilities every;
  for (const Case& c : cases) {
    StretchCapabilities one;
    one.*c.capability = true;
    every.*c.capability = true;
    EXPECT_EQ(AllowedStretchKinds(one), c.allowed);
    all |= c.allowed;
  }
  // A default struct allows nothing, so every capability must default to false.
  EXPECT_EQ(AllowedStretchKinds(StretchCapabilities{}), 0u);
  EXPECT_EQ(AllowedStretchKinds(every), all);
  EXPECT_EQ(all, kAllStretchKinds);
}

// Every wanted kind bit must be in the allowed mask, so wanting nothing always passes, and a free
// width enlargement fails against a mask that admits only the whole-number kinds.
TEST(StretchKinds, WantedKindsMustAllBeAllowed) {
  EXPECT_TRUE(StretchKindsAllowed(0, 0));
  EXPECT_TRUE(StretchKindsAllowed(kWidthWholeEnlargement | kHeightWholeEnlargement, 0x88000000u));
  EXPECT_FALSE(StretchKindsAllowed(kWidthFreeEnlargement | kHeightWholeEnlargement, 0x88000000u));
  // The style number and the mode-change bit are not stretch kinds.
  EXPECT_TRUE(StretchKindsAllowed(0x800000 | 10, 0));
}

// The source and the current size are both 320x240. Each dimension takes its target only when the
// kind it needs is allowed, and otherwise keeps the current size; both reports whether the two
// dimensions reached the target. For example, 400 over 320 needs a free enlargement, so 0x88000000
// refuses it.
TEST(StretchKinds, DestinationSizeTakesOnlyAllowedKinds) {
  struct Case {
    uint32_t target_width, target_height, allowed;
    uint32_t width, height;
    bool both;
  } cases[] = {
      {320, 240, 0, 320, 240, true},             // equal: no kind needed
      {640, 480, 0x88000000u, 640, 480, true},   // whole-number enlargement
      {400, 240, 0x88000000u, 320, 240, false},  // 400 is a free enlargement of 320
      {400, 240, 0x40000000u, 400, 240, true},
      {160, 120, 0x22000000u, 160, 120, true},   // whole-number reduction
      {100, 240, 0x20000000u, 320, 240, false},  // 320 is no multiple of 100
      {100, 240, 0x10000000u, 100, 240, true},
      {960, 80, 0x82000000u, 960, 80, true},           // x3 wide, /3 high
      {960, 80, 0x80000000u, 960, 240, false},         // the height keeps its size
      {1000, 700, kAllStretchKinds, 1000, 700, true},  // what the DIB section allows
  };
  for (const Case& c : cases) {
    AcceptedSize got =
        AcceptDestinationSize(320, 240, 320, 240, c.target_width, c.target_height, c.allowed);
    EXPECT_EQ(got.width, c.width) << c.target_width << "x" << c.target_height;
    EXPECT_EQ(got.height, c.height) << c.target_width << "x" << c.target_height;
    EXPECT_EQ(got.both, c.both) << c.target_width << "x" << c.target_height;
  }
  // A refused dimension keeps the size it had, not the source size.
  AcceptedSize kept = AcceptDestinationSize(320, 240, 640, 480, 500, 480, 0x88000000u);
  EXPECT_EQ(kept.width, 640u);
  EXPECT_EQ(kept.height, 480u);
  EXPECT_FALSE(kept.both);
}

// Only x moves: it rounds up to a multiple of 2 at 4 bytes and of 8 at 3 bytes, so -3 becomes -2
// and -9 becomes -8. The rows at 2 and 1 bytes also round up, 13 to 16 and 5 to 8, while y stays
// 37.
TEST(AreaPlacement, LeftEdgeSnapsUpByDepth) {
  struct Case {
    int bytes_per_pixel;
    int32_t x, snapped;
  } cases[] = {
      {4, 13, 14}, {4, 14, 14}, {4, -3, -2}, {3, 13, 16}, {3, 16, 16},
      {3, -9, -8}, {2, 13, 16}, {2, -3, 0},  {1, 5, 8},
  };
  for (const Case& c : cases) {
    AreaPlacement area{c.x, 37, 100, 50, 640, 480, c.bytes_per_pixel, false};
    int32_t x = 0, y = 0;
    PlaceArea(area, &x, &y);
    EXPECT_EQ(x, c.snapped) << c.bytes_per_pixel << " bytes, x " << c.x;
    EXPECT_EQ(y, 37);
  }
}

// With the last field set, the area is also pulled inside the 640x480 screen. When rounding up
// would carry the right edge past the screen, the result drops to the boundary below, as with 320
// in the fourth row. Each placed area is then checked with AreaInsideScreen.
TEST(AreaPlacement, PrimarySurfaceAreaStaysOnScreen) {
  struct Case {
    int bytes_per_pixel;
    int32_t x, y, width, height;
    int32_t placed_x, placed_y;
  } cases[] = {
      {4, 500, 400, 320, 240, 320, 240},  // pulled back inside the right and bottom edges
      {4, -10, -7, 320, 240, 0, 0},       // and inside the left and top edges
      {3, 101, 5, 320, 240, 104, 5},      // 24 bits: a multiple of 8
      {3, 330, 0, 317, 240, 320, 0},      // 323 would snap to 328 and run past 640
      {2, 639, 0, 640, 480, 0, 0},        // exactly the screen
  };
  for (const Case& c : cases) {
    AreaPlacement area{c.x, c.y, c.width, c.height, 640, 480, c.bytes_per_pixel, true};
    int32_t x = 0, y = 0;
    PlaceArea(area, &x, &y);
    EXPECT_EQ(x, c.placed_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.placed_y) << c.x << "," << c.y;
    area.x = x;
    area.y = y;
    EXPECT_TRUE(AreaInsideScreen(area)) << c.x << "," << c.y;
  }
  // The far edge is inclusive: a 10-wide area at 630 ends exactly at 640 and passes, while x 631,
  // y 471 or a negative origin fails.
  EXPECT_FALSE(AreaInsideScreen({-1, 0, 10, 10, 640, 480, 4, true}));
  EXPECT_FALSE(AreaInsideScreen({631, 0, 10, 10, 640, 480, 4, true}));
  EXPECT_FALSE(AreaInsideScreen({0, 471, 10, 10, 640, 480, 4, true}));
  EXPECT_TRUE(AreaInsideScreen({630, 470, 10, 10, 640, 480, 4, true}));
}

// Rows are padded up to the next multiple of 32 bytes and then counted in whole pixels. At 3 bytes
// the 992-byte row holds 330 pixels, with 2 bytes left over.
TEST(DibSection, RowsAreWholeMultiplesOf32Bytes) {
  EXPECT_EQ(DibSectionWidth(321, 2), 336u);  // 642 bytes -> 672
  EXPECT_EQ(DibSectionWidth(320, 2), 320u);  // 640 bytes already fit
  EXPECT_EQ(DibSectionWidth(321, 3), 330u);  // 963 -> 992 bytes, 330 whole pixels
  EXPECT_EQ(DibSectionWidth(321, 4), 328u);  // 1284 -> 1312
  EXPECT_EQ(DibSectionWidth(1, 4), 8u);
}

// The pitch must be positive and even, and half of it must hold half the width rounded up. Width
// 321 needs 161, so pitch 322 fits and 320 does not.
TEST(Yv12Pitch, EvenAndHalfHoldsEveryPair) {
  EXPECT_TRUE(Yv12PitchFits(320, 320));
  EXPECT_TRUE(Yv12PitchFits(322, 321));   // 161 chroma samples fit in 161
  EXPECT_FALSE(Yv12PitchFits(321, 321));  // odd
  EXPECT_FALSE(Yv12PitchFits(320, 321));  // 160 < 161
  EXPECT_FALSE(Yv12PitchFits(0, 0));
  EXPECT_FALSE(Yv12PitchFits(-320, 320));
  EXPECT_TRUE(Yv12PitchFits(1024, 321));
}

// Every byte starts at 0xEE, so bytes that FillBlack leaves alone, including any past the picture,
// show up in the comparison.
std::vector<uint8_t> Filled(PixelFormatCode code, uint32_t width, uint32_t height, ptrdiff_t pitch,
                            size_t size) {
  std::vector<uint8_t> pixels(size, 0xEE);
  FillBlack(pixels.data(), pitch, width, height, code);
  return pixels;
}

// Three pixels take 6 of the 8 bytes in a row, so the odd last pixel still gets a full pair and
// only the 2 padding bytes keep 0xEE. UYVY holds the same bytes as YUY2 with each pair swapped.
TEST(FillBlack, PackedYuvUnitsPerPixelIncludingAnOddLastOne) {
  const std::vector<uint8_t> yuy2_row = {0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0xEE, 0xEE};
  const std::vector<uint8_t> uyvy_row = {0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0xEE, 0xEE};
  std::vector<uint8_t> yuy2_expected, uyvy_expected;
  for (int row = 0; row < 2; ++row) {
    yuy2_expected.insert(yuy2_expected.end(), yuy2_row.begin(), yuy2_row.end());
    uyvy_expected.insert(uyvy_expected.end(), uyvy_row.begin(), uyvy_row.end());
  }
  EXPECT_EQ(Filled(kYuy2, 3, 2, 8, 16), yuy2_expected);
  EXPECT_EQ(Filled(kUyvy, 3, 2, 8, 16), uyvy_expected);
}

// The Y plane fills 4 rows of 8, which is 32 bytes. Cr and Cb follow at once with 4 rows of 4,
// which is 16 bytes, and that leaves the last 4 of the 52 bytes untouched.
TEST(FillBlack, Yv12PlanesAtHalfPitch) {
  // 5 x 4 at pitch 8: Y rows of 5 samples, then Cr and Cb of 2 rows, 3 samples each,
  // at pitch 4.
  std::vector<uint8_t> expected;
  for (int row = 0; row < 4; ++row) {
    expected.insert(expected.end(), 5, 16);
    expected.insert(expected.end(), 3, 0xEE);
  }
  for (int row = 0; row < 4; ++row) {
    expected.insert(expected.end(), 3, 128);
    expected.push_back(0xEE);
  }
  expected.insert(expected.end(), 4, 0xEE);  // nothing past the Cb plane
  EXPECT_EQ(Filled(kYv12, 5, 4, 8, 52), expected);
}

// The zeroed bytes per row are 3 pixels times the pixel size: 1 for palette, 3, 4, or 2 for the
// 16-bit layouts. The BGR and alpha layouts in this table are not written at all.
TEST(FillBlack, RgbLayoutsZeroTheirRowsOthersAreLeft) {
  struct Case {
    PixelFormatCode code;
    size_t zero_bytes;  // per row of 3 pixels, pitch 16
  } cases[] = {
      {kPalette8, 3}, {kRgb24, 9}, {kRgb32, 12}, {kRgb555, 6}, {kRgb565, 6},   {kRgb664, 6},
      {kBgr24, 0},    {kBgr32, 0}, {kArgb32, 0}, {kAbgr32, 0}, {kArgb4444, 0}, {kArgb1555, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> expected;
    for (int row = 0; row < 2; ++row) {
      expected.insert(expected.end(), c.zero_bytes, 0);
      expected.insert(expected.end(), 16 - c.zero_bytes, 0xEE);
    }
    EXPECT_EQ(Filled(c.code, 3, 2, 16, 32), expected) << "code " << c.code;
  }
}

// Masks must match exactly, so swapping red and blue turns code 1 into 2, and a nonzero alpha mask
// turns 3 into 5. The 6-6-4 masks map to 12 while 6-5-5 is refused, and a palette maps only at 8
// bits.
TEST(SurfaceFormat, CodesFromMasksAndFourCcs) {
  struct Case {
    SurfaceFormat format;
    int code;  // -1: unsupported
  } cases[] = {
      {{true, 0, 8}, 0},
      {{false, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, 1},
      {{false, 0, 24, 0xFF, 0xFF00, 0xFF0000, 0}, 2},
      {{false, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, 3},
      {{false, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0}, 4},
      {{false, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 5},
      {{false, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 6},
      {{false, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}, 7},
      {{false, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}, 8},
      {{false, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}, 9},
      {{false, 0, 16, 0xF800, 0x07E0, 0x001F, 0}, 10},
      {{false, 0, 16, 0xFC00, 0x03F0, 0x000F, 0}, 12},
      {{false, FourCc('Y', 'U', 'Y', '2'), 16}, 13},
      {{false, FourCc('U', 'Y', 'V', 'Y'), 16}, 14},
      {{false, FourCc('Y', 'V', '1', '2'), 12}, 15},
      {{false, 0, 16, 0xFC00, 0x03E0, 0x001F, 0}, -1},  // 6-5-5: no converter fits it
      {{false, 0, 24, 0xFF00, 0xFF0000, 0xFF, 0}, -1},  // green first
      {{false, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0}, -1},
      {{false, FourCc('I', '4', '2', '0'), 12}, -1},
      {{true, 0, 4}, -1},
  };
  for (const Case& c : cases) {
    std::optional<PixelFormatCode> code = PixelFormatCodeOf(c.format);
    EXPECT_EQ(code ? static_cast<int>(*code) : -1, c.code)
        << c.format.bits_per_pixel << " bits, red " << std::hex << c.format.red_mask;
  }
}

// The key is the lowest red mask bit plus the lowest blue mask bit. For 5-6-5 that is 0x0800 +
// 0x0001 = 0x0801, and 24-bit blue-first gives 0x000001 + 0x010000, the same as 32-bit red-first.
TEST(SurfaceFormat, ColourKeyIsTheDarkestMagenta) {
  EXPECT_EQ(OverlayColourKey({false, 0, 16, 0xF800, 0x07E0, 0x001F}), 0x0801u);
  EXPECT_EQ(OverlayColourKey({false, 0, 16, 0x7C00, 0x03E0, 0x001F}), 0x0401u);
  EXPECT_EQ(OverlayColourKey({false, 0, 32, 0xFF0000, 0xFF00, 0xFF}), 0x010001u);
  EXPECT_EQ(OverlayColourKey({false, 0, 24, 0xFF, 0xFF00, 0xFF0000}), 0x010001u);
  EXPECT_EQ(OverlayColourKey({true, 0, 8}), 253u);
}

// One byte per pixel has no layout, and the 5-6-5 flag matters only at 2 bytes. Among these rows,
// only 3 bytes goes without bit fields.
TEST(SurfaceFormat, DibLayoutFollowsTheScreen) {
  EXPECT_FALSE(DibLayoutFor(1, false));
  struct Case {
    int bytes;
    bool is_565;
    PixelFormatCode code;
    bool bit_fields;
    uint32_t red;
  } cases[] = {
      {2, true, kRgb565, true, 0xF800},    {2, false, kRgb555, true, 0x7C00},
      {3, false, kRgb24, false, 0xFF0000}, {4, false, kRgb32, true, 0xFF0000},
      {4, true, kRgb32, true, 0xFF0000},
  };
  for (const Case& c : cases) {
    std::optional<DibLayout> layout = DibLayoutFor(c.bytes, c.is_565);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->code, c.code);
    EXPECT_EQ(layout->bytes_per_pixel, c.bytes);
    EXPECT_EQ(layout->bit_fields, c.bit_fields);
    EXPECT_EQ(layout->red_mask, c.red);
  }
  EXPECT_EQ(StyleFourCc(3), FourCc('Y', 'V', '1', '2'));
  EXPECT_EQ(StyleFourCc(7), FourCc('Y', 'U', 'Y', '2'));
  EXPECT_EQ(StyleFourCc(8), FourCc('U', 'Y', 'V', 'Y'));
  EXPECT_EQ(StyleFourCc(9), 0u);
}

// A system that takes some depths, logging what was asked of it.
class FakeModes : public DisplayModeSetter {
 public:
  // A set with depth 0, or with ignores_depth_ on, succeeds without touching depth_. Any other
  // depth succeeds only when it is in accepted_, and a refused depth leaves the previous one,
  // which starts at 16.
  FakeModes(std::vector<int> accepted, bool ignores_depth)
      : accepted_(std::move(accepted)), ignores_depth_(ignores_depth) {}
  bool SetMode(int32_t width, int32_t height, int depth) override {
    log += "set " + std::to_string(width) + "x" + std::to_string(height) + "@" +
           std::to_string(depth) + ";";
    if (depth == 0 || ignores_depth_) return true;
    for (int d : accepted_) {
      if (d == depth) depth_ = depth;
    }
    return depth_ == depth;
  }
  int ScreenDepth() override { return depth_; }
  // Brings the fake back to its starting depth, 16.
  void ResetMode() override {
    log += "reset;";
    depth_ = 16;
  }
  std::string log;

 private:
  std::vector<int> accepted_;
  bool ignores_depth_;
  int depth_ = 16;
};

// The search tries 32 and 24, which fail, and then 16, which holds. Neither path issues a reset,
// because no set succeeded at the wrong depth.
TEST(DisplayModeSearch, OrderTwoOnASixteenBitOnlySystemEndsInSixteen) {
  for (bool via_settings : {false, true}) {
    FakeModes modes({16}, false);
    EXPECT_TRUE(SearchDisplayMode({640, 480, {32, 24, 16}}, via_settings, modes));
    EXPECT_EQ(modes.ScreenDepth(), 16);
    EXPECT_EQ(modes.log, "set 640x480@32;set 640x480@24;set 640x480@16;");
  }
}

// Every set reports success while the depth stays 16. The settings path follows each success that
// does not show the asked depth with a reset, and the direct path tries the same order without
// resets.
TEST(DisplayModeSearch, DepthThatDoesNotShowIsUndoneOnTheSettingsPath) {
  FakeModes settings({}, true);  // takes every mode, stays at 16 bits
  EXPECT_TRUE(SearchDisplayMode({800, 600, {32, 24, 16}}, true, settings));
  EXPECT_EQ(settings.log, "set 800x600@32;reset;set 800x600@24;reset;set 800x600@16;");

  FakeModes direct({}, true);
  EXPECT_TRUE(SearchDisplayMode({800, 600, {32, 24, 16}}, false, direct));
  EXPECT_EQ(direct.log, "set 800x600@32;set 800x600@24;set 800x600@16;");
}

// After the list runs out, the settings path asks for the size alone with depth 0, which the fake
// accepts, while the direct path stops and fails.
TEST(DisplayModeSearch, UsedUpOrderEndsWithTheSizeAloneOnlyOnTheSettingsPath) {
  FakeModes settings({16}, false);
  EXPECT_TRUE(SearchDisplayMode({1024, 768, {32, 24}}, true, settings));
  EXPECT_EQ(settings.log, "set 1024x768@32;set 1024x768@24;set 1024x768@0;");

  FakeModes direct({16}, false);
  EXPECT_FALSE(SearchDisplayMode({1024, 768, {32, 24}}, false, direct));
  EXPECT_EQ(direct.log, "set 1024x768@32;set 1024x768@24;");
}

// A number past the known styles yields an empty string; EXPECT_STREQ would fail on a null
// pointer.
TEST(BlitStyles, NamesAsShownInTheSummary) {
  EXPECT_STREQ(BlitStyleName(0), "(automatic)");
  EXPECT_STREQ(BlitStyleName(1), "DirectDraw primary surface");
  EXPECT_STREQ(BlitStyleName(2), "DIB Section");
  EXPECT_STREQ(BlitStyleName(5), "DirectDraw UYVY overlay");
  EXPECT_STREQ(BlitStyleName(6), "DirectDraw YV12 off-screen surface");
  EXPECT_STREQ(BlitStyleName(9), "DirectDraw RGB off-screen video surface");
  EXPECT_STREQ(BlitStyleName(10), "DirectDraw RGB off-screen system surface");
  EXPECT_STREQ(BlitStyleName(11), "");
}

}  // namespace
}  // namespace vx
