// The pixel layout of a surface or of the screen, and what it means for the converters:
// the PixelFormatCode, the overlay colour key, and the DIB section's layout.
#pragma once

#include <cstdint>
#include <optional>

#include "player/codec/pixel_format.h"

namespace vx {

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
inline constexpr uint32_t kFourCcYv12 = FourCc('Y', 'V', '1', '2');
inline constexpr uint32_t kFourCcYuy2 = FourCc('Y', 'U', 'Y', '2');
inline constexpr uint32_t kFourCcUyvy = FourCc('U', 'Y', 'V', 'Y');

struct SurfaceFormat {
  bool palette = false;  // palette indices
  uint32_t fourcc = 0;   // non-zero for a YUV layout
  int bits_per_pixel = 0;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0, alpha_mask = 0;
};

// None for a layout no converter writes (including the 6-5-5 one, whose converter's
// fields do not fit in 16 bits).
std::optional<PixelFormatCode> PixelFormatCodeOf(const SurfaceFormat& format);

// The overlay colour key: index 253 on a palette screen, else the darkest magenta the
// layout holds (the lowest bit of the red field plus the lowest bit of the blue field).
uint32_t OverlayColourKey(const SurfaceFormat& screen);

// The DIB section's layout for a screen of 2, 3 or 4 bytes per pixel; at 2 bytes it is
// 5-6-5 when the screen's own bitmaps have a 5-6-5 red field, else 5-5-5. None for a
// palette screen.
struct DibLayout {
  PixelFormatCode code = 0;
  int bytes_per_pixel = 0;
  bool bit_fields = false;  // masks given (every depth but 24 bits)
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};
std::optional<DibLayout> DibLayoutFor(int bytes_per_pixel, bool screen_is_565);

// The FOURCC of a YUV style's surface (styles 3-8), 0 for the others.
uint32_t StyleFourCc(uint32_t style);

}  // namespace vx
