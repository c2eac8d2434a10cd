// The playback size from /W and /H: targets, stretch bits, full-screen fitting and the
// doubling modes that replace a stretch. Worked by hand from the size rules.
#include "player/options/playback_size.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A zero numerator means no request on that axis. Minus one means full screen along it.
constexpr Fraction kNone{0, 1};
constexpr Fraction kFull{-1, 1};

TEST(PlaybackSizeTest, RequestsGiveTargetsAndStretchBits) {
  struct Case {
    const char* what;
    Fraction width, height;
    PixelSize movie;
    uint32_t scaling_mode;
    PlaybackSize expected;
  };
  // Every case runs against a 1024 x 768 screen. Expected values are {target, stretch_flags,
  // scaling_mode}. Negative requests are multiples of the movie size, so -2 on a width of 320
  // gives 640, and -3/2 gives 480.
  const PixelSize movie{320, 240};
  // A doubling along one or both axes is reported as scaling mode 3, 1 or 4 with no stretch bits.
  // If the movie already has scaling mode 1, the same doubling sets stretch bit 0x80000000
  // instead. For full screen, a 400 x 100 movie is fitted by width: 1024 / 400 = 2.56, and 100 *
  // 2.56 = 256. A 512 x 384 movie is exactly half the screen, so it is doubled by mode 4.
  const Case cases[] = {
      {"no request", kNone, kNone, movie, 0, {{320, 240}, 0, 0}},
      {"same size", {320, 1}, {240, 1}, movie, 0, {{320, 240}, 0, 0}},
      {"twice the width", {640, 1}, kNone, movie, 0, {{640, 240}, 0, 3}},
      {"scale -2 on the width", {-2, 1}, kNone, movie, 0, {{640, 240}, 0, 3}},
      {"twice the height", kNone, {480, 1}, movie, 0, {{320, 480}, 0, 1}},
      {"twice both", {-2, 1}, {480, 1}, movie, 0, {{640, 480}, 0, 4}},
      {"twice the width, movie scaled", {640, 1}, kNone, movie, 1, {{640, 240}, 0x80000000, 0}},
      {"three times", {960, 1}, {720, 1}, movie, 0, {{960, 720}, 0x88000000, 0}},
      {"halves", {160, 1}, {80, 1}, movie, 0, {{160, 80}, 0x22000000, 0}},
      {"free enlargement", {400, 1}, {241, 1}, movie, 0, {{400, 241}, 0x44000000, 0}},
      {"free reduction", {300, 1}, {100, 1}, movie, 0, {{300, 100}, 0x11000000, 0}},
      {"fraction rounds down", {3207, 10}, kNone, movie, 0, {{320, 240}, 0, 0}},
      {"below one pixel", {1, 2}, {-1, 1000}, movie, 0, {{320, 240}, 0, 0}},
      {"scale -1.5", {-3, 2}, kNone, movie, 0, {{480, 240}, 0x40000000, 0}},
      {"full width only", kFull, kNone, movie, 0, {{1024, 240}, 0x40000000, 0}},
      {"full screen, fits the height", kFull, kFull, movie, 0, {{1024, 768}, 0x44000000, 0}},
      {"full screen, fits the width", kFull, kFull, {400, 100}, 0, {{1024, 256}, 0x44000000, 0}},
      {"full screen, whole multiple", kFull, kFull, {256, 192}, 0, {{1024, 768}, 0x88000000, 0}},
      {"full screen of a half-size movie", kFull, kFull, {512, 384}, 0, {{1024, 768}, 0, 4}},
  };
  // SCOPED_TRACE adds the case's name to any failure message inside this loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlaybackSize size =
        ComputePlaybackSize(c.width, c.height, c.movie, {1024, 768}, c.scaling_mode);
    EXPECT_EQ(size.target, c.expected.target);
    EXPECT_EQ(size.stretch_flags, c.expected.stretch_flags);
    EXPECT_EQ(size.scaling_mode, c.expected.scaling_mode);
  }
}

}  // namespace
}  // namespace vx
