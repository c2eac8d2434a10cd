// The search for a display mode: the requested size at each depth of the order in turn.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// The display mode asked for: the size and the colour depths to try in order (one
// depth, or a search order).
struct DisplayModeRequest {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int> depths;
};

// How a mode is set on one path (DirectDraw, or the system's display settings).
class DisplayModeSetter {
 public:
  virtual ~DisplayModeSetter() = default;
  // Depth 0 keeps the current depth. False when the system refused.
  virtual bool SetMode(int32_t width, int32_t height, int depth) = 0;
  // Bits per pixel the screen reports now.
  virtual int ScreenDepth() = 0;
  // Back to the mode of the system's settings.
  virtual void ResetMode() = 0;
};

// A try counts only when the screen then reports the requested depth. On the display
// settings path a refused depth is undone before the next try, and when the order is used
// up a last try sets only the size. True when the mode was changed.
bool SearchDisplayMode(const DisplayModeRequest& request, bool via_display_settings,
                       DisplayModeSetter& setter);

}  // namespace vx
