// The drawing target of the player: a DIB section or one of eight DirectDraw surfaces
// behind one interface. Each frame is locked, filled by the frame copy, unlocked and
// blitted:
//
//   DisplayBuffer* buffer = CreateDisplayBuffer(window, width, height, flags, mode);
//   if (!buffer) show(DisplayBufferErrorText());
//   uint8_t* pixels; ptrdiff_t pitch;
//   if (LockDisplayBuffer(buffer, &pixels, &pitch)) {
//     CopyMovieFrame(movie, pixels, pitch, height, width, height,
//                    DisplayBufferPixelFormat(buffer) | player_copy_flags);
//     UnlockDisplayBuffer(buffer);
//   }
//   if (DisplayBufferNeedsBlit(buffer)) BlitDisplayBuffer(buffer, nullptr, 0);
//   CloseDisplayBuffer(buffer);
//
// Every call comes from the player's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/display/display_mode_search.h"
#include "player/display/stretch_kinds.h"
#include "player/runtime/flag_bits.h"

struct HWND__;  // the platform's window handle type

namespace vx {

// The destination pixel layout number shared with the converters (player/codec/pixel_format.h;
// declared here alone so that the player need not see the converters' copy flags).
using PixelFormatCode = uint32_t;

// Creation flags: the style number, the display-mode change, and the stretch kinds
// wanted (stretch_kinds.h).
inline constexpr uint32_t kDisplayStyleMask = 0x1F;
inline constexpr uint32_t kDisplayChangeMode = 0x800000;
static_assert(BitsDisjoint({kDisplayStyleMask, kDisplayChangeMode, kAllStretchKinds}));

enum BlitStyle : uint32_t {
  kStyleAutomatic = 0,  // taken as kStyleDibSection
  kStylePrimary = 1,
  kStyleDibSection = 2,
  kStyleYv12Overlay = 3,
  kStyleYuy2Overlay = 4,
  kStyleUyvyOverlay = 5,
  kStyleYv12OffScreen = 6,
  kStyleYuy2OffScreen = 7,
  kStyleUyvyOffScreen = 8,
  kStyleRgbVideoOffScreen = 9,
  kStyleRgbSystemOffScreen = 10,
};
inline constexpr uint32_t kBlitStyleCount = 11;

// The buffer's own flags word.
inline constexpr uint32_t kBufferFormatMask = 0xF;         // PixelFormatCode
inline constexpr uint32_t kBufferShowsItself = 0x4000000;  // no per-frame blit needed
inline constexpr uint32_t kBufferStretched = 0x8000000;    // shown at another size
inline constexpr uint32_t kBufferRedrawAll = 0x80000000u;  // lost surface or moved window
static_assert(BitsDisjoint({kBufferFormatMask, kBufferShowsItself, kBufferStretched,
                            kBufferRedrawAll}));

// A rectangle in source (movie) pixels.
struct DisplayRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct ScreenMode {
  int32_t width = 0, height = 0, bits_per_pixel = 0;
};

struct DisplayBuffer;

// Creates the buffer for a picture of source_width x source_height shown in `window`.
// The area starts at the client origin at the source size. Null on failure, with the
// reason in DisplayBufferErrorText(). `mode` is read only with kDisplayChangeMode.
DisplayBuffer* CreateDisplayBuffer(HWND__* window, uint32_t source_width, uint32_t source_height,
                                   uint32_t flags, const DisplayModeRequest* mode = nullptr);
// Releases the surface, and the display mode and DirectDraw when this was their last user.
void CloseDisplayBuffer(DisplayBuffer* buffer);

// The message of the last failed creation.
const char* DisplayBufferErrorText();

// True with the writable pixels (the area's top-left) and the pitch in bytes. A YV12
// buffer holds the Y plane (pitch x height), then the Cr and the Cb planes, each with
// half the pitch and half the height. False drops this frame; the next lock tries again.
bool LockDisplayBuffer(DisplayBuffer* buffer, uint8_t** pixels, ptrdiff_t* pitch);
// Also shows an overlay at the area, and clears kBufferRedrawAll.
void UnlockDisplayBuffer(DisplayBuffer* buffer);

// Shows rectangles of the picture (none: the whole picture) at the area, scaled to the
// destination size.
void BlitDisplayBuffer(DisplayBuffer* buffer, const DisplayRect* rects, int count);

// Asks for a destination size (0: the screen's); each dimension takes it only when its
// stretch kind is allowed. True when both were accepted. The window size follows.
bool SetDisplayDestinationSize(DisplayBuffer* buffer, uint32_t width, uint32_t height);
// Tells where the area now is, in client coordinates of the window.
void SetDisplayPosition(DisplayBuffer* buffer, int32_t client_x, int32_t client_y);
// Snaps a proposed top-left of the window (screen coordinates, as in WM_WINDOWPOSCHANGING)
// so that the area lands where the surface can be drawn well.
void AdjustDisplayPosition(const DisplayBuffer* buffer, int32_t* window_x, int32_t* window_y);
// Fills the picture with black.
void ClearDisplayBuffer(DisplayBuffer* buffer);

// Read access for the player.
uint32_t DisplayBufferFlags(const DisplayBuffer* buffer);
inline PixelFormatCode DisplayBufferPixelFormat(const DisplayBuffer* buffer) {
  return DisplayBufferFlags(buffer) & kBufferFormatMask;
}
inline bool DisplayBufferNeedsBlit(const DisplayBuffer* buffer) {
  return (DisplayBufferFlags(buffer) & kBufferShowsItself) == 0;
}
uint32_t DisplayBufferStyle(const DisplayBuffer* buffer);  // after style 0 became 2
const char* DisplayBufferStyleName(const DisplayBuffer* buffer);
void GetDisplaySourceSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height);
void GetDisplayDestinationSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height);
// Destination size plus the window frame.
void GetDisplayWindowSize(const DisplayBuffer* buffer, uint32_t* width, uint32_t* height);
// The screen as the buffers last saw it (after any display-mode change).
ScreenMode DisplayScreenMode();

// The name shown in the playback summary for a style number (style 0: "(automatic)").
const char* BlitStyleName(uint32_t style);

}  // namespace vx
