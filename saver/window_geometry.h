// The arithmetic of the main window's placement: the configure window sized to the movie's
// frame and put at the cursor, the full-screen bounds, and the run mode's mouse tolerance.
#pragma once

#include <cstdint>

#include "saver/flash_header.h"

namespace stub {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Bounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Bounds&) const = default;
};

// The largest window size the platform takes.
inline constexpr int32_t kMaxWindowExtent = 32767;

// The client size of the configure window: each twip coordinate of the frame is divided by 20
// (truncating) before the subtraction; the result is clamped to 0..32767.
Size MovieClientSize(const FlashMovieHeader& header);

// Where the configure window of `window` size goes: at the cursor, moved left and up when its
// right or bottom edge would pass the work area's width or height (taken as if the work area
// began at 0,0).
Point PlaceAtCursor(Point cursor, Size window, Size work_area);

// Window bounds whose client area covers the screen exactly, the frame lying outside it.
Bounds FullScreenBounds(Bounds window, Point client_origin, Size client, Size screen);
// The largest tracking size that still lets the frame lie outside the screen.
Size FullScreenTrackSize(Size window, Size client, Size screen);

// The run mode ends when the cursor moved more than 2 pixels on either axis since the last tick.
inline constexpr int32_t kMouseTolerance = 2;
bool MouseMovedBeyondTolerance(Point last, Point now);

}  // namespace stub
