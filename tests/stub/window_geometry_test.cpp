#include "saver/window_geometry.h"

#include <gtest/gtest.h>

namespace stub {
namespace {

FlashMovieHeader Frame(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  FlashMovieHeader header;
  header.Xmin = xmin;
  header.Xmax = xmax;
  header.Ymin = ymin;
  header.Ymax = ymax;
  return header;
}

TEST(WindowGeometry, ConfigureClientSizeFromTheFrameInTwips) {
  struct Case {
    FlashMovieHeader header;
    Size size;
  };
  const Case cases[] = {
      {Frame(0, 11000, 0, 8000), {550, 400}},
      {Frame(0, 0, 0, 0), {0, 0}},                  // no settings movie: an empty request
      {Frame(-100, 11000, -30, 8019), {555, 401}},  // -5 and -1 (truncated), 400 (truncated)
      {Frame(19, 39, 0, 20), {1, 1}},               // each coordinate truncated before subtracting
      {Frame(500, 100, 0, 20), {0, 1}},             // inverted: clamped to 0
      {Frame(-2000000000, 2000000000, 0, 700000), {32767, 32767}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MovieClientSize(c.header), c.size) << c.header.Xmin << " " << c.header.Xmax;
  }
}

TEST(WindowGeometry, ConfigureWindowIsPulledBackIntoTheWorkArea) {
  const Size work{1024, 738};
  const Size window{566, 438};
  EXPECT_EQ(PlaceAtCursor({100, 50}, window, work), (Point{100, 50}));
  EXPECT_EQ(PlaceAtCursor({458, 300}, window, work), (Point{458, 300}));  // edges meet exactly
  EXPECT_EQ(PlaceAtCursor({1000, 700}, window, work), (Point{458, 300}));
  EXPECT_EQ(PlaceAtCursor({1000, 10}, window, work), (Point{458, 10}));
  // Wider than the work area: the left edge goes off the screen, as the rule says.
  EXPECT_EQ(PlaceAtCursor({5, 5}, {1200, 100}, work), (Point{-176, 5}));
}

TEST(WindowGeometry, FullScreenPutsTheFrameOutsideTheScreen) {
  // A window at (100, 80), 586 x 438, whose client area starts 8 right and 31 down and is
  // 570 x 399.
  const Bounds window{100, 80, 586, 438};
  EXPECT_EQ(FullScreenBounds(window, {108, 111}, {570, 399}, {1024, 768}),
            (Bounds{-8, -31, 1040, 807}));
  EXPECT_EQ(FullScreenTrackSize({586, 438}, {570, 399}, {1024, 768}), (Size{1040, 807}));
}

TEST(WindowGeometry, MouseToleranceIsTwoPixelsPerAxisPerTick) {
  const Point last{500, 400};
  EXPECT_FALSE(MouseMovedBeyondTolerance(last, last));
  EXPECT_FALSE(MouseMovedBeyondTolerance(last, {502, 398}));
  EXPECT_FALSE(MouseMovedBeyondTolerance(last, {498, 402}));
  EXPECT_TRUE(MouseMovedBeyondTolerance(last, {503, 400}));
  EXPECT_TRUE(MouseMovedBeyondTolerance(last, {500, 397}));
  EXPECT_TRUE(MouseMovedBeyondTolerance({INT32_MIN, 0}, {INT32_MAX, 0}));
}

}  // namespace
}  // namespace stub
