// The size of the playback area from the /W and /H requests, and the stretch bits of the
// display buffer, or a doubling scaling mode of the opener instead of stretching.
#pragma once

#include <cstdint>

#include "player/options/option_number.h"

namespace vx {

constexpr uint32_t kWidthStretchBase = 0x10000000;
constexpr uint32_t kHeightStretchBase = 0x1000000;
constexpr uint32_t kStretchBits = 0xFF000000;

// Per dimension, in units of the base.
constexpr uint32_t kStretchFreeReduce = 1;
constexpr uint32_t kStretchWholeReduce = 2;
constexpr uint32_t kStretchFreeEnlarge = 4;
constexpr uint32_t kStretchWholeEnlarge = 8;

struct PixelSize {
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PlaybackSize {
  PixelSize target;
  uint32_t stretch_flags = 0;
  uint32_t scaling_mode = 0;  // 1, 3 or 4 when doubling replaces the stretch; else 0
  bool operator==(const PlaybackSize&) const = default;
};

// A request of 0/1 is none. `scaling_mode` is the movie's effective mode after the open.
PlaybackSize ComputePlaybackSize(Fraction width_request, Fraction height_request, PixelSize movie,
                                 PixelSize screen, uint32_t scaling_mode);

}  // namespace vx
