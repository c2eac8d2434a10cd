// The player window's place and size and the area inside it, worked by hand.
#include "player/app/window_layout.h"

#include <gtest/gtest.h>

#include "player/app/closing_image.h"

namespace vx {
namespace {

TEST(WindowLayoutTest, PlacesTheWindowAndTheArea) {
  // In the expected values, the window is 6 wider and 25 taller than the area it holds. A position
  // that is asked for is the window's own position.
  const WindowFrame frame{3, 22, 6, 25};
  struct Case {
    const char* what;
    LayoutRequest request;
    WindowLayout expected;
  };
  const Case cases[] = {
      {"centred, left edge down to a multiple of 4",
       {320, 240, kCentred, kCentred, 1024, 768, frame},
       {348, 251, 326, 265, 0, 0}},
      {"where asked", {320, 240, 10, 21, 1024, 768, frame}, {10, 21, 326, 265, 0, 0}},
      {"wider than the screen: client area at its edge",
       {1100, 700, kCentred, kCentred, 1024, 768, frame},
       {-3, 21, 1106, 725, 0, 0}},
      {"statistics line wider than the area",
       {320, 240, kCentred, kCentred, 1024, 768, frame, false, 610, 16},
       {204, 243, 616, 281, 144, 16}},
      {"statistics line narrower than the area",
       {800, 600, kCentred, kCentred, 1024, 768, frame, false, 600, 16},
       {108, 63, 806, 641, 0, 16}},
      {"black fill: the client area is the screen",
       {330, 240, kCentred, kCentred, 1024, 768, frame, true},
       {-3, -22, 1030, 793, 344, 264}},
      {"black fill, area where asked, with the line",
       {330, 240, 5, 7, 1024, 768, frame, true, 610, 16},
       {-3, -22, 1030, 793, 5, 23}},
  };
  for (const Case& c : cases) {
    const WindowLayout got = LayoutWindow(c.request);
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
    EXPECT_EQ(got.area_x, c.expected.area_x) << c.what;
    EXPECT_EQ(got.area_y, c.expected.area_y) << c.what;
  }
}

// The third argument chooses rounding down to a multiple of four: 349 becomes 348 with it and
// stays 349 without it. Negative offsets round toward minus infinity, so -45 becomes -48.
TEST(WindowLayoutTest, CentringRoundsDownToFour) {
  EXPECT_EQ(CentredOffset(1024, 326, true), 348);
  EXPECT_EQ(CentredOffset(1024, 326, false), 349);
  EXPECT_EQ(CentredOffset(224, 320, true), -48);
  EXPECT_EQ(CentredOffset(230, 320, true), -48);  // -45 rounds down
}

// The player's offset to the image's corner counts BytesPerPixel per column, which holds
// only for these; a YUV or palette buffer is made anew at the image's size.
TEST(WindowLayoutTest, TheClosingImageIsCentredOnlyInRgbBuffers) {
  const PixelFormatCode centred_in[] = {kRgb24,    kBgr24,    kRgb32,  kBgr32,  kArgb32, kAbgr32,
                                        kArgb4444, kArgb1555, kRgb555, kRgb565, kRgb655, kRgb664};
  // kPixelFormatCount is past the last real code and is refused as well.
  const PixelFormatCode replaced[] = {kPalette8, kYuy2, kUyvy, kYv12, kPixelFormatCount};
  for (PixelFormatCode code : centred_in) EXPECT_TRUE(CanCopyClosingImageInto(code)) << code;
  for (PixelFormatCode code : replaced) EXPECT_FALSE(CanCopyClosingImageInto(code)) << code;
}

}  // namespace
}  // namespace vx
