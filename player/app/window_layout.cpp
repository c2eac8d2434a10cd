/*
 * Computes the window rectangle and the playback area's offset inside the client area. It uses the
 * requested position, the screen size, the frame metrics and the optional statistics line. When
 * the statistics line is wider than the area, the client area is widened and the area is shifted
 * right by half the difference, rounded down to a multiple of 4. In cover-screen mode the client
 * area exactly covers the screen and only the area itself is positioned.
 */
#include "player/app/window_layout.h"

#include <algorithm>

namespace vx {
namespace {

int32_t RoundDownTo4(int32_t value) {
  // Clearing the two low bits rounds toward minus infinity: 7 gives 4, and -5 gives -8.
  return value & ~3;
}  // also for negatives

// The window's position in one direction: as asked, or centred; a centred window that does
// not fit puts its client area at the screen edge.
int32_t Place(int32_t asked, int32_t screen, int32_t window, int32_t frame_before, bool round) {
  if (asked != kCentred) return asked;
  if (window > screen) return -frame_before;
  return CentredOffset(screen, window, round);
}

}  // namespace

int32_t CentredOffset(int32_t space, int32_t size, bool round_to_4) {
  const int32_t offset = (space - size) / 2;
  return round_to_4 ? RoundDownTo4(offset) : offset;
}

WindowLayout LayoutWindow(const LayoutRequest& r) {
  WindowLayout layout;
  const int32_t widening = std::max(r.line_width - r.area_width, 0);
  const int32_t line_shift = widening > 0 ? RoundDownTo4(widening / 2) : 0;
  if (r.cover_screen) {
    layout.x = -r.frame.left;
    layout.y = -r.frame.top;
    layout.width = r.screen_width + r.frame.extra_width;
    layout.height = r.screen_height + r.frame.extra_height;
    layout.area_x = r.x == kCentred ? CentredOffset(r.screen_width, r.area_width, true) : r.x;
    layout.area_y = (r.y == kCentred ? CentredOffset(r.screen_height, r.area_height, false) : r.y) +
                    r.line_height;
    return layout;
  }
  const int32_t client_width = r.area_width + widening;
  const int32_t client_height = r.area_height + r.line_height;
  layout.width = client_width + r.frame.extra_width;
  layout.height = client_height + r.frame.extra_height;
  layout.x = Place(r.x, r.screen_width, layout.width, r.frame.left, true);
  layout.y = Place(r.y, r.screen_height, layout.height, r.frame.top, false);
  layout.area_x = line_shift;
  layout.area_y = r.line_height;
  return layout;
}

}  // namespace vx
