/*
 * Maps a BlitStyle number to its display name, with the table in the enum's order.
 */
#include "player/display/display_buffer.h"

namespace vx {

const char* BlitStyleName(uint32_t style) {
  static const char* const kNames[kBlitStyleCount] = {
      "(automatic)",
      "DirectDraw primary surface",
      "DIB Section",
      "DirectDraw YV12 overlay",
      "DirectDraw YUY2 overlay",
      "DirectDraw UYVY overlay",
      "DirectDraw YV12 off-screen surface",
      "DirectDraw YUY2 off-screen surface",
      "DirectDraw UYVY off-screen surface",
      "DirectDraw RGB off-screen video surface",
      "DirectDraw RGB off-screen system surface",
  };
  // Numbers from kBlitStyleCount up get an empty string rather than an entry from the table.
  return style < kBlitStyleCount ? kNames[style] : "";
}

}  // namespace vx
