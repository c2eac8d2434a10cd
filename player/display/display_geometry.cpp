/*
 * Places a display area's pixels on the screen and sizes rows for frame copies. PlaceArea keeps a
 * primary-surface area on the screen, then snaps its left edge to the step that LeftEdgeStep gives
 * for the screen depth.
 */
#include "player/display/display_geometry.h"

#include <algorithm>

namespace vx {

namespace {

int32_t RoundUpToMultiple(int32_t value, int32_t step) {
  // The double modulo keeps the remainder in 0..step-1 even for negative values: (-3, 4) gives
  // remainder 1 and returns 0, and (5, 4) returns 8.
  const int32_t remainder = ((value % step) + step) % step;
  return remainder == 0 ? value : value + (step - remainder);
}

}  // namespace

int32_t LeftEdgeStep(int bytes_per_pixel) {
  if (bytes_per_pixel == 4) return 2;
  if (bytes_per_pixel == 3) return 8;
  return 4;
}

void PlaceArea(const AreaPlacement& area, int32_t* x, int32_t* y) {
  int32_t left = area.x;
  int32_t top = area.y;
  if (area.on_primary_surface) {
    // Each coordinate is clamped to the far edge first and to 0 second, so an area larger than the
    // screen ends at 0.
    left = std::max(std::min(left, area.screen_width - area.width), 0);
    top = std::max(std::min(top, area.screen_height - area.height), 0);
  }
  const int32_t step = LeftEdgeStep(area.bytes_per_pixel);
  int32_t snapped = RoundUpToMultiple(left, step);
  // Example at 3 bytes per pixel (step 8), with a 100-wide area on a 640-wide screen: x 541 clamps
  // to 540 and rounds up to 544. Since 644 > 640, x drops to 536. The snapped >= step test keeps x
  // from going negative.
  if (area.on_primary_surface && snapped + area.width > area.screen_width && snapped >= step) {
    snapped -= step;
  }
  *x = snapped;
  *y = top;
}

bool AreaInsideScreen(const AreaPlacement& area) {
  return area.x >= 0 && area.y >= 0 && area.width <= area.screen_width - area.x &&
         area.height <= area.screen_height - area.y;
}

uint32_t DibSectionWidth(uint32_t source_width, int bytes_per_pixel) {
  // The +31 and ~31 round the byte count up to a multiple of 32: 100 pixels at 3 bytes is 300
  // bytes, which becomes 320 bytes, or 106 pixels after the truncating division.
  const uint32_t row_bytes = (source_width * static_cast<uint32_t>(bytes_per_pixel) + 31) & ~31u;
  return row_bytes / static_cast<uint32_t>(bytes_per_pixel);
}

bool Yv12PitchFits(int64_t pitch, uint32_t width) {
  // The width is rounded up before it is halved: width 5 needs pitch / 2 >= 3, so a pitch of 6
  // fits and a pitch of 4 does not.
  return pitch > 0 && pitch % 2 == 0 && pitch / 2 >= (static_cast<int64_t>(width) + 1) / 2;
}

}  // namespace vx
