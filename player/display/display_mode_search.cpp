/*
 * Tries each requested depth through a DisplayModeSetter, and accepts a set mode only when the
 * screen then reports that same depth.
 */
#include "player/display/display_mode_search.h"

namespace vx {

bool SearchDisplayMode(const DisplayModeRequest& request, bool via_display_settings,
                       DisplayModeSetter& setter) {
  for (int depth : request.depths) {
    if (!setter.SetMode(request.width, request.height, depth)) continue;
    if (setter.ScreenDepth() == depth) return true;
    if (via_display_settings) setter.ResetMode();
  }
  return via_display_settings && setter.SetMode(request.width, request.height, 0);
}

}  // namespace vx
