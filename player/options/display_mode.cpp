/*
 * Splits a /D code into a 1-based index into 13 resolutions (the last two decimal digits) and an
 * index into 7 depth lists (the rest).
 */
#include "player/options/display_mode.h"

#include <initializer_list>

namespace vx {

namespace {

struct Resolution {
  int32_t width, height;
};

constexpr Resolution kResolutions[] = {
    {320, 200}, {320, 240}, {320, 400}, {400, 300},  {480, 360},  {512, 384},  {640, 400},
    {640, 480}, {800, 600}, {960, 720}, {1024, 768}, {1152, 864}, {1280, 1024}};

const std::initializer_list<int> kDepthOrders[] = {{16},         {24},         {32},    {8},
                                                   {16, 32, 24}, {32, 24, 16}, {32, 24}};

constexpr int32_t kResolutionCount = sizeof(kResolutions) / sizeof(kResolutions[0]);
constexpr int32_t kDepthCount = sizeof(kDepthOrders) / sizeof(kDepthOrders[0]);

}  // namespace

std::optional<DisplayMode> DisplayModeOf(int32_t code) {
  const int32_t resolution = code % 100;
  const int32_t depth = code / 100;
  // Example: 508 gives 640x480 with depths 32, 24, 16; 0, 14 and any code of 700 or more give
  // none.
  if (code < 0 || resolution < 1 || resolution > kResolutionCount || depth >= kDepthCount) {
    return std::nullopt;
  }
  // The chosen depth list is copied into the vector.
  return DisplayMode{kResolutions[resolution - 1].width, kResolutions[resolution - 1].height, depth,
                     kDepthOrders[depth]};
}

}  // namespace vx
