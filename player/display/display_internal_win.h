// What the Windows display buffer keeps, shared by its files: the buffer itself, the
// library-wide DirectDraw object and display-mode state, and the steps each file offers.
#pragma once

#include <ddraw.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "player/display/display_buffer.h"
#include "player/display/surface_format.h"

namespace vx {

struct DibHeader {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

struct alignas(32) DisplayBuffer {
  uint32_t source_width = 0, source_height = 0;
  uint32_t window_width = 0, window_height = 0;
  int32_t frame_left = 0, frame_top = 0;  // client origin inside the window
  int32_t frame_extra_width = 0, frame_extra_height = 0;
  uint32_t flags = 0;
  uint8_t* locked_pixels = nullptr;
  ptrdiff_t locked_pitch = 0;
  uint32_t destination_width = 0, destination_height = 0;
  uint32_t allowed_stretch = 0;
  IDirectDrawSurface* surface = nullptr;  // the shared primary surface for style 1
  IDirectDrawClipper* clipper = nullptr;
  bool overlay_shown = false;
  bool overlay = false, off_screen = false, primary = false;
  bool software_cursor = false;
  int cursor_hides = 0;
  POINT screen_position = {0, 0};
  POINT client_position = {0, 0};
  bool minimized = false;
  uint32_t style = 0;
  bool uses_directdraw = false;
  bool uses_mode_change = false;
  HWND window = nullptr;

  // DIB section.
  HBITMAP dib = nullptr;
  uint8_t* dib_bits = nullptr;
  ptrdiff_t dib_pitch = 0;
  DibHeader dib_header = {};
  HDC memory_dc = nullptr;
  HGDIOBJ previous_bitmap = nullptr;
};

// Library-wide DirectDraw state, valid while `users` > 0.
struct DirectDrawShared {
  IDirectDraw* object = nullptr;
  IDirectDrawSurface* primary = nullptr;
  int users = 0;
  bool exclusive = false;
  uint32_t overlay_stretch = 0;
  uint32_t blit_stretch = 0;
  uint32_t colour_key = 0;
  SurfaceFormat screen_format;
  int bytes_per_pixel = 0;
};
DirectDrawShared& SharedDirectDraw();

// The screen as last read, refreshed after every mode change.
ScreenMode& SharedScreen();
void ReadScreenMode();

void SetDisplayError(const char* text);
bool DisplayErrorSet();

// DirectDraw, counted: the first user loads and creates it, the last one releases it.
// With a mode, the display mode is changed through it before the primary surface is read
// (*mode_taken tells whether this user now holds a mode-change use). False when it is
// not available; nothing is then held.
bool TakeDirectDraw(HWND window, const DisplayModeRequest* mode, bool* mode_taken);
void GiveBackDirectDraw();

// The display mode, counted: changed by the first buffer that asks, restored when the
// last of them closes. False when the mode was not changed (the buffer then holds no use).
bool TakeModeChange(const DisplayModeRequest& request, bool through_directdraw);
void GiveBackModeChange();

// The surface styles.
bool CreateDibSection(DisplayBuffer& buffer);
void CloseDibSection(DisplayBuffer& buffer);
void BlitDibSection(DisplayBuffer& buffer, const DisplayRect* rects, int count);
bool CreateDirectDrawSurface(DisplayBuffer& buffer, uint32_t wanted_stretch);
void CloseDirectDrawSurface(DisplayBuffer& buffer);
bool LockDirectDrawSurface(DisplayBuffer& buffer, uint8_t** pixels, ptrdiff_t* pitch);
void UnlockDirectDrawSurface(DisplayBuffer& buffer);
void BlitDirectDrawSurface(DisplayBuffer& buffer, const DisplayRect* rects, int count);
void UpdateOverlay(DisplayBuffer& buffer);

// Whether the cursor is drawn in software into the screen's memory (primary surface).
bool CursorDrawnInSoftware(HWND window);
void HideCursorOverArea(DisplayBuffer& buffer);
void ShowHiddenCursor(DisplayBuffer& buffer);

// A source rectangle in destination (screen or client) pixels, relative to the area.
RECT ScaledRect(const DisplayBuffer& buffer, const DisplayRect& rect);

}  // namespace vx
