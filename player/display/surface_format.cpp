/*
 * Maps a surface's FOURCC or bit masks to the converters' PixelFormatCode, derives the overlay
 * colour key from the screen's masks, and gives the DIB layout for a screen depth and the FOURCC
 * for a YUV style. Every answer is a table scan or switch lookup, with no state.
 */
#include "player/display/surface_format.h"

namespace vx {

namespace {

struct MaskedLayout {
  int bits;
  uint32_t red, green, blue, alpha;
  PixelFormatCode code;
};

// A layout matches only when the depth and all four masks, alpha included, are equal. The same
// colour masks at 24 and 32 bits give different codes.
constexpr MaskedLayout kMaskedLayouts[] = {
    {24, 0xFF0000, 0xFF00, 0xFF, 0, kRgb24},
    {24, 0xFF, 0xFF00, 0xFF0000, 0, kBgr24},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, kRgb32},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, kBgr32},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kArgb32},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u, kAbgr32},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, kArgb4444},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, kArgb1555},
    {16, 0x7C00, 0x03E0, 0x001F, 0, kRgb555},
    {16, 0xF800, 0x07E0, 0x001F, 0, kRgb565},
    {16, 0xFC00, 0x03F0, 0x000F, 0, kRgb664},
};

constexpr uint32_t LowestBit(uint32_t mask) {
  // ~mask + 1 is the two's-complement negation, so the AND keeps only the lowest set bit: 0x7C00
  // gives 0x0400.
  return mask & (~mask + 1);
}

constexpr uint32_t kPaletteColourKey = 253;

}  // namespace

std::optional<PixelFormatCode> PixelFormatCodeOf(const SurfaceFormat& format) {
  if (format.fourcc == kFourCcYuy2) return kYuy2;
  if (format.fourcc == kFourCcUyvy) return kUyvy;
  if (format.fourcc == kFourCcYv12) return kYv12;
  // Any other FOURCC has no code.
  if (format.fourcc != 0) return std::nullopt;
  if (format.palette) {
    // A palette layout has a code only at 8 bits.
    if (format.bits_per_pixel == 8) return kPalette8;
    return std::nullopt;
  }
  for (const MaskedLayout& layout : kMaskedLayouts) {
    if (layout.bits == format.bits_per_pixel && layout.red == format.red_mask &&
        layout.green == format.green_mask && layout.blue == format.blue_mask &&
        layout.alpha == format.alpha_mask) {
      return layout.code;
    }
  }
  return std::nullopt;
}

uint32_t OverlayColourKey(const SurfaceFormat& screen) {
  if (screen.bits_per_pixel <= 8) return kPaletteColourKey;
  // For 5-6-5 masks the key is 0x0800 + 0x0001 = 0x0801. For red at 0xFF0000 and blue at 0xFF it
  // is 0x10000 + 0x1 = 0x10001.
  return LowestBit(screen.red_mask) + LowestBit(screen.blue_mask);
}

std::optional<DibLayout> DibLayoutFor(int bytes_per_pixel, bool screen_is_565) {
  switch (bytes_per_pixel) {
    case 2:
      if (screen_is_565) return DibLayout{kRgb565, 2, true, 0xF800, 0x07E0, 0x001F};
      return DibLayout{kRgb555, 2, true, 0x7C00, 0x03E0, 0x001F};
    case 3:
      // At 3 bytes bit_fields is false, so these masks are not given as bit fields.
      return DibLayout{kRgb24, 3, false, 0xFF0000, 0xFF00, 0xFF};
    case 4:
      return DibLayout{kRgb32, 4, true, 0xFF0000, 0xFF00, 0xFF};
    default:
      return std::nullopt;
  }
}

// The styles pair up: 3 and 6, 4 and 7, and 5 and 8 each share a FOURCC.
uint32_t StyleFourCc(uint32_t style) {
  switch (style) {
    case 3:
    case 6:
      return kFourCcYv12;
    case 4:
    case 7:
      return kFourCcYuy2;
    case 5:
    case 8:
      return kFourCcUyvy;
    default:
      return 0;
  }
}

}  // namespace vx
