// The DIB-section style: a top-down DIB section in a memory DC in the screen's layout,
// shown with StretchBlt.
#include <windows.h>

#include <optional>

#include "player/display/display_geometry.h"
#include "player/display/display_internal_win.h"

namespace vx {

namespace {

constexpr const char* kPaletteScreen = "256 color mode not supported.";
constexpr const char* kNoDibSection = "Unable to create DIBSection.";

// Whether the screen's own 16-bit bitmaps are 5-6-5: a 1 x 1 compatible bitmap reports
// bit fields with a 5-6-5 red field.
bool ScreenIs565(HDC screen) {
  // The first GetDIBits call fills the header for the bitmap. Only when it reports BI_BITFIELDS
  // does a second call, with that header, write the three masks after it, and the red mask
  // decides. Any failure counts as not 5-6-5.
  HBITMAP probe = CreateCompatibleBitmap(screen, 1, 1);
  if (!probe) return false;
  DibHeader info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  bool is_565 = false;
  auto* bitmap_info = reinterpret_cast<BITMAPINFO*>(&info);
  if (GetDIBits(screen, probe, 0, 1, nullptr, bitmap_info, DIB_RGB_COLORS) &&
      info.header.biCompression == BI_BITFIELDS &&
      GetDIBits(screen, probe, 0, 1, nullptr, bitmap_info, DIB_RGB_COLORS)) {
    is_565 = info.masks[0] == 0xF800;
  }
  DeleteObject(probe);
  return is_565;
}

// The header describes a top-down picture (negative height) of DibSectionWidth columns. The pitch
// rounds each row up to a multiple of 4 bytes: 321 columns at 3 bytes is 963, kept as 964.
void FillHeader(DisplayBuffer& buffer, const DibLayout& layout) {
  BITMAPINFOHEADER& header = buffer.dib_header.header;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(DibSectionWidth(buffer.source_width, layout.bytes_per_pixel));
  header.biHeight = -static_cast<LONG>(buffer.source_height);
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(8 * layout.bytes_per_pixel);
  header.biCompression = layout.bit_fields ? BI_BITFIELDS : BI_RGB;
  buffer.dib_header.masks[0] = layout.red_mask;
  buffer.dib_header.masks[1] = layout.green_mask;
  buffer.dib_header.masks[2] = layout.blue_mask;
  buffer.dib_pitch = (static_cast<ptrdiff_t>(header.biWidth) * layout.bytes_per_pixel + 3) & ~3;
}

}  // namespace

// The layout follows the screen's bytes per pixel, and 16-bit screens are probed for 5-6-5. A
// depth without a layout fails with kPaletteScreen. Handles are stored before they are checked, so
// a failure leaves them for CloseDibSection.
bool CreateDibSection(DisplayBuffer& buffer) {
  const int bytes_per_pixel = (SharedScreen().bits_per_pixel + 7) / 8;
  HDC window_dc = GetDC(buffer.window);
  const std::optional<DibLayout> layout =
      DibLayoutFor(bytes_per_pixel, bytes_per_pixel == 2 && ScreenIs565(window_dc));
  if (!layout) {
    ReleaseDC(buffer.window, window_dc);
    SetDisplayError(kPaletteScreen);
    return false;
  }
  FillHeader(buffer, *layout);
  void* bits = nullptr;
  buffer.memory_dc = CreateCompatibleDC(window_dc);
  buffer.dib = CreateDIBSection(window_dc, reinterpret_cast<BITMAPINFO*>(&buffer.dib_header),
                                DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(buffer.window, window_dc);
  if (!buffer.memory_dc || !buffer.dib || !bits) {
    SetDisplayError(kNoDibSection);
    return false;
  }
  buffer.dib_bits = static_cast<uint8_t*>(bits);
  // The DC's former bitmap is kept so it can be selected back before the DIB is deleted.
  buffer.previous_bitmap = SelectObject(buffer.memory_dc, buffer.dib);
  // Replaces all flags with the layout's code. Any stretch is allowed because StretchBlt performs
  // it.
  buffer.flags = layout->code;
  buffer.allowed_stretch = kAllStretchKinds;
  return true;
}

// The DIB is selected out first, since GDI does not delete a bitmap still selected into a DC.
void CloseDibSection(DisplayBuffer& buffer) {
  if (buffer.memory_dc && buffer.previous_bitmap) {
    SelectObject(buffer.memory_dc, buffer.previous_bitmap);
  }
  if (buffer.dib) DeleteObject(buffer.dib);
  if (buffer.memory_dc) DeleteDC(buffer.memory_dc);
  buffer.dib = nullptr;
  buffer.memory_dc = nullptr;
  buffer.previous_bitmap = nullptr;
  buffer.dib_bits = nullptr;
}

void BlitDibSection(DisplayBuffer& buffer, const DisplayRect* rects, int count) {
  HDC window_dc = GetDC(buffer.window);
  if (!window_dc) return;
  // COLORONCOLOR drops rows and columns when shrinking rather than blending them.
  SetStretchBltMode(window_dc, COLORONCOLOR);
  for (int i = 0; i < count; ++i) {
    const DisplayRect& rect = rects[i];
    const RECT to = ScaledRect(buffer, rect);
    // The source rectangle is in DIB pixels; the target is the scaled rectangle moved by the
    // client position.
    StretchBlt(window_dc, buffer.client_position.x + to.left, buffer.client_position.y + to.top,
               to.right - to.left, to.bottom - to.top, buffer.memory_dc, rect.x, rect.y, rect.width,
               rect.height, SRCCOPY);
  }
  ReleaseDC(buffer.window, window_dc);
}

}  // namespace vx
