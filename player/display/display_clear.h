// Black for every pixel layout a display buffer can have.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/pixel_format.h"

namespace vx {

// Fills a width x height picture at `pixels` (rows `pitch` bytes apart) with black. The
// 24- and 32-bit layouts with red in the low byte and the alpha layouts are left as they
// are. A YV12 picture holds the Y plane, then the Cr and Cb planes with half the pitch,
// width / 2 rounded up columns and height / 2 rows each.
void FillBlack(uint8_t* pixels, ptrdiff_t pitch, uint32_t width, uint32_t height,
               PixelFormatCode code);

}  // namespace vx
