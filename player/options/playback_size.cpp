/*
 * Turns the /W and /H requests into a target size in pixels, the stretch bits for the display
 * buffer, or a doubling mode. A pair of full-screen requests is first changed into the largest
 * aspect-kept fit on the screen. Target then resolves each dimension on its own: a positive
 * fraction is a pixel count, a negative one a multiple of the movie size, and -1/1 the screen.
 * StretchUnits grades each dimension as whole or free, enlarge or reduce. With scaling mode 0, an
 * exact doubling replaces the stretch bits.
 */
#include "player/options/playback_size.h"

#include <cstdint>
#include <limits>

namespace vx {

namespace {

// The request value meaning the whole screen.
constexpr Fraction kFullScreen{-1, 1};

// The pixel target of one request; 0 when there is none (also for less than one pixel).
int64_t Target(Fraction request, int64_t movie, int64_t screen) {
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  if (request.numerator == 0 || request.denominator <= 0) return 0;
  if (request == kFullScreen) return screen;
  int64_t target = 0;
  if (request.numerator > 0) {
    // Whole pixels. For example, 1281/2 gives 640.
    target = request.numerator / request.denominator;
  } else if (__builtin_mul_overflow(movie, -request.numerator, &target)) {
    return kLargest;
  } else {
    target /= request.denominator;
  }
  // Results are clamped to the int32 range, and below one pixel gives none.
  return target < 1 ? 0 : (target > kLargest ? kLargest : target);
}

uint32_t StretchUnits(int64_t target, int64_t movie) {
  if (target == movie) return 0;
  // With movie 320, a target of 640 is a whole enlarge, 160 a whole reduce, and 480 a free
  // enlarge.
  if (target % movie == 0) return kStretchWholeEnlarge;
  if (movie % target == 0) return kStretchWholeReduce;
  return target > movie ? kStretchFreeEnlarge : kStretchFreeReduce;
}

uint32_t DoublingMode(PixelSize target, PixelSize movie) {
  const bool same_width = target.width == movie.width;
  const bool same_height = target.height == movie.height;
  const bool double_width = target.width == 2 * movie.width;
  const bool double_height = target.height == 2 * movie.height;
  // 1 means the height is doubled, 3 the width, and 4 both. Any other combination, including no
  // change, gives 0.
  if (same_width && double_height) return 1;
  if (double_width && same_height) return 3;
  if (double_width && double_height) return 4;
  return 0;
}

}  // namespace

PlaybackSize ComputePlaybackSize(Fraction width_request, Fraction height_request, PixelSize movie,
                                 PixelSize screen, uint32_t scaling_mode) {
  PlaybackSize size{movie, 0, 0};
  if (movie.width <= 0 || movie.height <= 0) return size;
  if (width_request == kFullScreen && height_request == kFullScreen) {
    // Example: a 320x240 movie on a 1024x768 screen gives 320 * 768 / 240 = 1024. That is not
    // wider than the screen, so the target is 1024x768.
    const int64_t fitted_width = movie.width * screen.height / movie.height;
    if (fitted_width <= screen.width) {
      width_request = {fitted_width, 1};
      height_request = {screen.height, 1};
    } else {
      width_request = {screen.width, 1};
      height_request = {movie.height * screen.width / movie.width, 1};
    }
  }
  const int64_t width = Target(width_request, movie.width, screen.width);
  const int64_t height = Target(height_request, movie.height, screen.height);
  if (width != 0) {
    size.target.width = width;
    size.stretch_flags |= kWidthStretchBase * StretchUnits(width, movie.width);
  }
  if (height != 0) {
    size.target.height = height;
    size.stretch_flags |= kHeightStretchBase * StretchUnits(height, movie.height);
  }
  if (scaling_mode == 0) {
    size.scaling_mode = DoublingMode(size.target, movie);
    // The opener doubles the image, so the buffer must not stretch it as well.
    if (size.scaling_mode != 0) size.stretch_flags &= ~kStretchBits;
  }
  return size;
}

}  // namespace vx
