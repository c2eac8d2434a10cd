// The display buffer's common steps: creation by style, lock, unlock, blit, the area's
// size and position, the black fill and the read access; the surfaces live in
// display_dib_win.cpp and display_directdraw_win.cpp.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "player/display/display_clear.h"
#include "player/display/display_geometry.h"
#include "player/display/display_internal_win.h"

namespace vx {

namespace {

// One error text shared by every buffer. CreateDisplayBuffer empties it first, and DisplayErrorSet
// tests only its first byte. So the first specific message a lower step writes is kept, and the
// general fallbacks check before writing.
char g_error_text[256];

constexpr const char* kNoDirectDraw = "DirectDraw is not available";
constexpr const char* kPaletteScreen = "256 color mode not supported.";
constexpr const char* kNoStyle = "No capable blitting style available.";
constexpr const char* kOutOfMemory = "Out of memory.";

// The frame sizes come from comparing the whole window with its client area. For example, a window
// whose left edge is at x 100, with its client origin at screen x 108, gets frame_left 8. A
// 216-wide window with a 200-wide client gets frame_extra_width 16.
void MeasureWindowFrame(DisplayBuffer& buffer) {
  RECT window_rect = {}, client_rect = {};
  POINT client_origin = {0, 0};
  GetWindowRect(buffer.window, &window_rect);
  GetClientRect(buffer.window, &client_rect);
  ClientToScreen(buffer.window, &client_origin);
  buffer.frame_left = client_origin.x - window_rect.left;
  buffer.frame_top = client_origin.y - window_rect.top;
  buffer.frame_extra_width = (window_rect.right - window_rect.left) - client_rect.right;
  buffer.frame_extra_height = (window_rect.bottom - window_rect.top) - client_rect.bottom;
}

// Gives the outer window size that makes the client area exactly the destination area. It must run
// after MeasureWindowFrame and after every destination size change.
void UpdateWindowSize(DisplayBuffer& buffer) {
  buffer.window_width = buffer.destination_width + buffer.frame_extra_width;
  buffer.window_height = buffer.destination_height + buffer.frame_extra_height;
}

// The DIB style takes only a mode change, telling TakeModeChange whether DirectDraw already has
// users. Every other style takes the shared DirectDraw object first and then builds its surface.
// The uses_ flags record what was taken, so ReleaseSurface gives back exactly that.
bool CreateSurface(DisplayBuffer& buffer, uint32_t flags, const DisplayModeRequest* mode) {
  // A mode change needs both the flag and a request; with either missing, the current mode stays.
  const bool change_mode = (flags & kDisplayChangeMode) != 0 && mode != nullptr;
  if (buffer.style == kStyleDibSection) {
    if (change_mode) {
      buffer.uses_mode_change = TakeModeChange(*mode, SharedDirectDraw().users > 0);
    }
    return CreateDibSection(buffer);
  }
  if (!TakeDirectDraw(buffer.window, change_mode ? mode : nullptr, &buffer.uses_mode_change)) {
    SetDisplayError(kNoDirectDraw);
    return false;
  }
  // Set before the surface is tried, so a failed surface still leads ReleaseSurface to give back
  // this DirectDraw reference.
  buffer.uses_directdraw = true;
  if (CreateDirectDrawSurface(buffer, flags & kAllStretchKinds)) return true;
  // A more specific text from the surface step wins. Otherwise the screen depth picks the text: 8
  // bits per pixel gives kPaletteScreen, and 16 gives kNoStyle.
  if (!DisplayErrorSet()) {
    const int bits = SharedScreen().bits_per_pixel;
    SetDisplayError(bits >= 1 && bits <= 8 ? kPaletteScreen : kNoStyle);
  }
  return false;
}

// What creation took on, given back in the opposite order.
void ReleaseSurface(DisplayBuffer& buffer) {
  if (buffer.style == kStyleDibSection) {
    CloseDibSection(buffer);
  } else {
    CloseDirectDrawSurface(buffer);
  }
  if (buffer.uses_mode_change) GiveBackModeChange();
  if (buffer.uses_directdraw) GiveBackDirectDraw();
  // Clearing both flags means a second release gives nothing back twice.
  buffer.uses_mode_change = false;
  buffer.uses_directdraw = false;
}

// True for every style but the DIB section: the primary, overlay and off-screen styles all go
// through DirectDraw.
bool IsDirectDrawStyle(const DisplayBuffer& buffer) {
  return buffer.style != kStyleDibSection;
}

}  // namespace

// Copies at most 255 characters and always ends the text, so a longer message is cut short.
void SetDisplayError(const char* text) {
  std::strncpy(g_error_text, text, sizeof(g_error_text) - 1);
  g_error_text[sizeof(g_error_text) - 1] = '\0';
}

bool DisplayErrorSet() {
  return g_error_text[0] != '\0';
}

const char* DisplayBufferErrorText() {
  return g_error_text;
}

// One ScreenMode for the whole process, filled by ReadScreenMode and read by both surface files.
ScreenMode& SharedScreen() {
  static ScreenMode screen;
  return screen;
}

// Rereads the screen on every creation and again after DirectDraw is first taken, since a mode
// change alters it. Bits per pixel is BITSPIXEL times PLANES, e.g. 32 x 1 = 32.
void ReadScreenMode() {
  ScreenMode& screen = SharedScreen();
  screen.width = GetSystemMetrics(SM_CXSCREEN);
  screen.height = GetSystemMetrics(SM_CYSCREEN);
  HDC dc = GetDC(nullptr);
  screen.bits_per_pixel = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(nullptr, dc);
}

ScreenMode DisplayScreenMode() {
  return SharedScreen();
}

// Maps a source rectangle to destination-area coordinates by scaling its left/top and right/bottom
// edges separately, so neighbouring rectangles share edges. The 64-bit product keeps large values
// from overflowing, and a zero source size divides by 1. For example, source width 320,
// destination 640, x 10 and width 5 give left 20 and right 30.
RECT ScaledRect(const DisplayBuffer& buffer, const DisplayRect& rect) {
  const auto scale = [](int64_t value, uint32_t to, uint32_t from) {
    return static_cast<LONG>(value * to / std::max<uint32_t>(from, 1));
  };
  return {scale(rect.x, buffer.destination_width, buffer.source_width),
          scale(rect.y, buffer.destination_height, buffer.source_height),
          scale(int64_t{rect.x} + rect.width, buffer.destination_width, buffer.source_width),
          scale(int64_t{rect.y} + rect.height, buffer.destination_height, buffer.source_height)};
}

// Steps run in order: empty the error text, choose the style, read the screen, build the surface,
// then measure the frame. The buffer starts with the destination equal to the source, at client
// position 0, 0. Any failure releases what was taken and returns null with an error text set.
DisplayBuffer* CreateDisplayBuffer(HWND window, uint32_t source_width, uint32_t source_height,
                                   uint32_t flags, const DisplayModeRequest* mode) {
  g_error_text[0] = '\0';
  DisplayBuffer* buffer = new (std::nothrow) DisplayBuffer;
  if (!buffer) {
    SetDisplayError(kOutOfMemory);
    return nullptr;
  }
  buffer->window = window;
  buffer->source_width = source_width;
  buffer->source_height = source_height;
  buffer->style = flags & kDisplayStyleMask;
  // An automatic request resolves to the DIB section.
  if (buffer->style == kStyleAutomatic) buffer->style = kStyleDibSection;
  ReadScreenMode();
  // Short-circuiting keeps a zero size or an out-of-range style from reaching CreateSurface.
  if (source_width == 0 || source_height == 0 || buffer->style >= kBlitStyleCount ||
      !CreateSurface(*buffer, flags, mode)) {
    if (!DisplayErrorSet()) SetDisplayError(kNoStyle);
    // ReleaseSurface runs the close step for the style and gives back only what the uses_ flags
    // record.
    ReleaseSurface(*buffer);
    delete buffer;
    return nullptr;
  }
  MeasureWindowFrame(*buffer);
  buffer->destination_width = source_width;
  buffer->destination_height = source_height;
  UpdateWindowSize(*buffer);
  // Besides storing the position, this marks the whole picture for redraw unless the window is
  // minimized, and it places an overlay.
  SetDisplayPosition(buffer, 0, 0);
  return buffer;
}

void CloseDisplayBuffer(DisplayBuffer* buffer) {
  if (!buffer) return;
  ReleaseSurface(*buffer);
  delete buffer;
}

// The DIB style hands out its bits directly after GdiFlush. DirectDraw styles can refuse, e.g. for
// a primary-surface area outside the screen or a surface that cannot be restored. On success the
// pixels and pitch are also kept in the buffer, and each successful lock needs one
// UnlockDisplayBuffer.
bool LockDisplayBuffer(DisplayBuffer* buffer, uint8_t** pixels, ptrdiff_t* pitch) {
  if (!IsDirectDrawStyle(*buffer)) {
    GdiFlush();  // GDI may still be drawing into the bits
    *pixels = buffer->dib_bits;
    *pitch = buffer->dib_pitch;
  } else if (!LockDirectDrawSurface(*buffer, pixels, pitch)) {
    return false;
  }
  buffer->locked_pixels = *pixels;
  buffer->locked_pitch = *pitch;
  return true;
}

// Clearing kBufferRedrawAll ends the request that locking and position changes set, so a caller
// sees it only by reading DisplayBufferFlags before this unlock.
void UnlockDisplayBuffer(DisplayBuffer* buffer) {
  if (IsDirectDrawStyle(*buffer)) UnlockDirectDrawSurface(*buffer);
  buffer->locked_pixels = nullptr;
  buffer->flags &= ~kBufferRedrawAll;
}

// Rectangles are in source pixels. A null list, or a count of zero or less, blits the whole source
// once.
void BlitDisplayBuffer(DisplayBuffer* buffer, const DisplayRect* rects, int count) {
  const DisplayRect whole = {0, 0, static_cast<int32_t>(buffer->source_width),
                             static_cast<int32_t>(buffer->source_height)};
  if (!rects || count <= 0) {
    rects = &whole;
    count = 1;
  }
  if (IsDirectDrawStyle(*buffer)) {
    BlitDirectDrawSurface(*buffer, rects, count);
  } else {
    BlitDibSection(*buffer, rects, count);
  }
}

// Zero for either side asks for the screen's size, and AcceptDestinationSize then settles the size
// within allowed_stretch. The stretched flag follows whether the result differs from the source,
// and the window size follows the result. The return is the accepted result's both field.
bool SetDisplayDestinationSize(DisplayBuffer* buffer, uint32_t width, uint32_t height) {
  const ScreenMode& screen = SharedScreen();
  if (width == 0) width = static_cast<uint32_t>(screen.width);
  if (height == 0) height = static_cast<uint32_t>(screen.height);
  const AcceptedSize accepted =
      AcceptDestinationSize(buffer->source_width, buffer->source_height, buffer->destination_width,
                            buffer->destination_height, width, height, buffer->allowed_stretch);
  buffer->destination_width = accepted.width;
  buffer->destination_height = accepted.height;
  const bool stretched =
      accepted.width != buffer->source_width || accepted.height != buffer->source_height;
  buffer->flags = stretched ? buffer->flags | kBufferStretched : buffer->flags & ~kBufferStretched;
  UpdateWindowSize(*buffer);
  if (buffer->overlay) UpdateOverlay(*buffer);
  return accepted.both;
}

// The screen position is the client origin plus the offset; e.g. client origin 300, 200 with
// offset 10, 0 gives 310, 200. A minimized window stops here, before the redraw request and the
// overlay update.
void SetDisplayPosition(DisplayBuffer* buffer, int32_t client_x, int32_t client_y) {
  buffer->client_position = {client_x, client_y};
  POINT origin = {0, 0};
  ClientToScreen(buffer->window, &origin);
  buffer->screen_position = {origin.x + client_x, origin.y + client_y};
  buffer->minimized = IsIconic(buffer->window) != 0;
  if (buffer->minimized) return;
  buffer->flags |= kBufferRedrawAll;
  if (buffer->overlay) UpdateOverlay(*buffer);
}

// Turns a proposed window position into the area's screen position by adding the frame and client
// offsets, lets PlaceArea choose, then takes the offsets off again. For example, window_x 100 with
// frame_left 4 and client x 0 gives 104; if PlaceArea returns 96, window_x becomes 92.
void AdjustDisplayPosition(const DisplayBuffer* buffer, int32_t* window_x, int32_t* window_y) {
  const ScreenMode& screen = SharedScreen();
  const int32_t offset_x = buffer->frame_left + buffer->client_position.x;
  const int32_t offset_y = buffer->frame_top + buffer->client_position.y;
  const AreaPlacement area = {*window_x + offset_x,
                              *window_y + offset_y,
                              static_cast<int32_t>(buffer->destination_width),
                              static_cast<int32_t>(buffer->destination_height),
                              screen.width,
                              screen.height,
                              (screen.bits_per_pixel + 7) / 8,
                              buffer->primary};
  int32_t x = 0, y = 0;
  PlaceArea(area, &x, &y);
  *window_x = x - offset_x;
  *window_y = y - offset_y;
}

// Does nothing when the lock is refused. The black reaches the screen only through a later blit,
// or at once for styles that show themselves.
void ClearDisplayBuffer(DisplayBuffer* buffer) {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  if (!LockDisplayBuffer(buffer, &pixels, &pitch)) return;
  // The format code in the low flag bits picks how black is written.
  FillBlack(pixels, pitch, buffer->source_width, buffer->source_height,
            buffer->flags & kBufferFormatMask);
  UnlockDisplayBuffer(buffer);
}

// The low bits hold the pixel format code under kBufferFormatMask, and the rest hold state such as
// stretched and redraw-all.
uint32_t DisplayBufferFlags(const DisplayBuffer* buffer) {
  return buffer->flags;
}
uint32_t DisplayBufferStyle(const DisplayBuffer* buffer) {
  return buffer->style;
}
const char* DisplayBufferStyleName(const DisplayBuffer* buffer) {
  return BlitStyleName(buffer->style);
}

void GetDisplaySourceSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height) {
  *width = buffer->source_width;
  *height = buffer->source_height;
}

void GetDisplayDestinationSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height) {
  *width = buffer->destination_width;
  *height = buffer->destination_height;
}

void GetDisplayWindowSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height) {
  *width = buffer->window_width;
  *height = buffer->window_height;
}

}  // namespace vx
