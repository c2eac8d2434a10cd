/*
 * Pure integer arithmetic behind the main window's geometry, with no shared state and no platform
 * calls. Coordinates are widened to 64 bits before they are added or subtracted, so sums of 32-bit
 * extremes cannot wrap.
 */
#include "saver/window_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace stub {
namespace {

int32_t ClampExtent(int64_t value) {
  // A frame whose maximum lies below its minimum gives a negative difference, which becomes 0.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxWindowExtent));
}

int32_t PixelsOf(int32_t twips) {
  // Division truncates toward zero: 399 twips give 19 pixels, -39 give -1.
  return twips / 20;
}

}  // namespace

Size MovieClientSize(const FlashMovieHeader& header) {
  // Example: Xmin 10 and Xmax 8010 become 0 and 400 pixels, so the width is 400.
  return {ClampExtent(int64_t{PixelsOf(header.Xmax)} - PixelsOf(header.Xmin)),
          ClampExtent(int64_t{PixelsOf(header.Ymax)} - PixelsOf(header.Ymin))};
}

Point PlaceAtCursor(Point cursor, Size window, Size work_area) {
  Point place = cursor;
  // Example: cursor x 1800, width 300, work area 1920: 2100 passes 1920, so x becomes 1620;
  // nothing stops x from going negative for a window wider than the work area.
  if (work_area.width < int64_t{place.x} + window.width) place.x = work_area.width - window.width;
  if (work_area.height < int64_t{place.y} + window.height) {
    place.y = work_area.height - window.height;
  }
  return place;
}

Bounds FullScreenBounds(Bounds window, Point client_origin, Size client, Size screen) {
  const Size size = FullScreenTrackSize({window.width, window.height}, client, screen);
  // Shifting by the client origin puts the client's top-left corner at the screen's 0,0.
  return {window.left - client_origin.x, window.top - client_origin.y, size.width, size.height};
}

Size FullScreenTrackSize(Size window, Size client, Size screen) {
  // The frame's thickness, window minus client, is added to the screen: window 1000, client 984
  // and screen 1920 give 1936.
  return {window.width - client.width + screen.width,
          window.height - client.height + screen.height};
}

bool MouseMovedBeyondTolerance(Point last, Point now) {
  // A move of exactly 2 pixels on each axis is still tolerated; 3 on either axis is not.
  return std::abs(int64_t{now.x} - last.x) > kMouseTolerance ||
         std::abs(int64_t{now.y} - last.y) > kMouseTolerance;
}

}  // namespace stub
