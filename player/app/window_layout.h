// Where the player window goes and where the playback area sits inside it.
#pragma once

#include <cstdint>

#include "player/options/player_settings.h"

namespace vx {

// What the window's frame adds around the client area.
struct WindowFrame {
  int32_t left = 0, top = 0;  // client origin inside the window
  int32_t extra_width = 0, extra_height = 0;
};

struct LayoutRequest {
  int32_t area_width = 0, area_height = 0;
  int32_t x = kCentred, y = kCentred;  // /X and /Y
  int32_t screen_width = 0, screen_height = 0;
  WindowFrame frame;
  bool cover_screen = false;                // /R: the client area is the whole screen
  int32_t line_width = 0, line_height = 0;  // the statistics line, 0 when off
};

struct WindowLayout {
  int32_t x = 0, y = 0, width = 0, height = 0;  // the window on screen
  int32_t area_x = 0, area_y = 0;               // the area in client coordinates
};

// Centred: (space - size) / 2, rounded down to a multiple of 4 when asked.
int32_t CentredOffset(int32_t space, int32_t size, bool round_to_4);

WindowLayout LayoutWindow(const LayoutRequest& request);

}  // namespace vx
