/*
 * Writes black into a locked picture for each pixel layout. Packed RGB and palette layouts get
 * zero bytes row by row, and the two packed YUV layouts get a repeated 16-bit unit per pixel. YV12
 * gets its luma plane and its two chroma planes filled separately. Rows are reached through the
 * pitch, so padding bytes past each row keep their contents.
 */
#include "player/display/display_clear.h"

#include <cstring>

namespace vx {

namespace {

// The pitch may exceed row_bytes; only the first row_bytes of each row are set.
void FillRows(uint8_t* pixels, ptrdiff_t pitch, size_t row_bytes, uint32_t rows, uint8_t value) {
  for (uint32_t row = 0; row < rows; ++row) std::memset(pixels + row * pitch, value, row_bytes);
}

// One little-endian 16-bit unit per pixel.
void FillUnits(uint8_t* pixels, ptrdiff_t pitch, uint32_t width, uint32_t rows, uint16_t unit) {
  for (uint32_t row = 0; row < rows; ++row) {
    uint8_t* out = pixels + row * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      out[2 * x] = static_cast<uint8_t>(unit & 0xFF);
      out[2 * x + 1] = static_cast<uint8_t>(unit >> 8);
    }
  }
}

// Traced through FillUnits, 0x8000 writes bytes 0x00, 0x80 for each pixel, and 0x0080 writes 0x80,
// 0x00.
constexpr uint16_t kYuy2Black = 0x8000;
constexpr uint16_t kUyvyBlack = 0x0080;
constexpr uint8_t kLumaBlack = 16;
constexpr uint8_t kChromaNeutral = 128;

// For example, with width 5, height 4 and pitch 8, the Y plane gets 4 rows of 5 bytes. Cr starts
// 32 bytes in, with pitch 4 and 2 rows of 3 bytes, and Cb starts 8 bytes after Cr.
void FillPlanar(uint8_t* pixels, ptrdiff_t pitch, uint32_t width, uint32_t height) {
  FillRows(pixels, pitch, width, height, kLumaBlack);
  const ptrdiff_t chroma_pitch = pitch / 2;
  const uint32_t chroma_rows = height / 2;
  uint8_t* cr = pixels + pitch * height;
  uint8_t* cb = cr + chroma_pitch * chroma_rows;
  FillRows(cr, chroma_pitch, (width + 1) / 2, chroma_rows, kChromaNeutral);
  FillRows(cb, chroma_pitch, (width + 1) / 2, chroma_rows, kChromaNeutral);
}

}  // namespace

void FillBlack(uint8_t* pixels, ptrdiff_t pitch, uint32_t width, uint32_t height,
               PixelFormatCode code) {
  switch (code) {
    case kPalette8:
    case kRgb24:
    case kRgb32:
    case kRgb555:
    case kRgb565:
    case kRgb655:
    case kRgb664:
      FillRows(pixels, pitch, static_cast<size_t>(width) * BytesPerPixel(code), height, 0);
      return;
    case kYuy2:
      FillUnits(pixels, pitch, width, height, kYuy2Black);
      return;
    case kUyvy:
      FillUnits(pixels, pitch, width, height, kUyvyBlack);
      return;
    case kYv12:
      FillPlanar(pixels, pitch, width, height);
      return;
    default:
      return;  // these layouts keep what they hold
  }
}

}  // namespace vx
