// The DirectDraw object and primary surface shared by every buffer, the translation of
// its capabilities, and the primary-surface, overlay and off-screen styles.
#include <ddraw.h>
#include <windows.h>

#include <algorithm>
#include <optional>

#include "player/display/display_clear.h"
#include "player/display/display_geometry.h"
#include "player/display/display_internal_win.h"
#include "player/runtime/system_library_win.h"

namespace vx {

namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

constexpr const char* kVideoModeNotSupported = "Video mode not supported.";

// Loads the library and looks up DirectDrawCreate once per process. Every later call returns the
// same result, null included, without trying again.
DirectDrawCreateFunction LoadDirectDraw() {
  static bool tried = false;
  static DirectDrawCreateFunction create = nullptr;
  if (!tried) {
    tried = true;
    if (HMODULE module = LoadSystemLibrary("DDRAW.DLL")) {
      create = reinterpret_cast<DirectDrawCreateFunction>(
          reinterpret_cast<void*>(GetProcAddress(module, "DirectDrawCreate")));
    }
  }
  return create;
}

// Turns the eight overlay stretch and shrink flags into StretchCapabilities, x flags first and
// then y; BlitCapabilities does the same for blits.
StretchCapabilities OverlayCapabilities(DWORD fx) {
  return {(fx & DDFXCAPS_OVERLAYSTRETCHX) != 0, (fx & DDFXCAPS_OVERLAYSTRETCHXN) != 0,
          (fx & DDFXCAPS_OVERLAYSHRINKX) != 0,  (fx & DDFXCAPS_OVERLAYSHRINKXN) != 0,
          (fx & DDFXCAPS_OVERLAYSTRETCHY) != 0, (fx & DDFXCAPS_OVERLAYSTRETCHYN) != 0,
          (fx & DDFXCAPS_OVERLAYSHRINKY) != 0,  (fx & DDFXCAPS_OVERLAYSHRINKYN) != 0};
}

StretchCapabilities BlitCapabilities(DWORD fx) {
  return {(fx & DDFXCAPS_BLTSTRETCHX) != 0, (fx & DDFXCAPS_BLTSTRETCHXN) != 0,
          (fx & DDFXCAPS_BLTSHRINKX) != 0,  (fx & DDFXCAPS_BLTSHRINKXN) != 0,
          (fx & DDFXCAPS_BLTSTRETCHY) != 0, (fx & DDFXCAPS_BLTSTRETCHYN) != 0,
          (fx & DDFXCAPS_BLTSHRINKY) != 0,  (fx & DDFXCAPS_BLTSHRINKYN) != 0};
}

// Masks are read only for RGB formats, and the alpha mask only when alpha is flagged. fourcc stays
// zero unless the format is a FourCC one.
SurfaceFormat FormatOf(const DDPIXELFORMAT& pixels) {
  SurfaceFormat format;
  format.palette = (pixels.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  format.fourcc = (pixels.dwFlags & DDPF_FOURCC) ? pixels.dwFourCC : 0;
  format.bits_per_pixel = static_cast<int>(pixels.dwRGBBitCount);
  if (pixels.dwFlags & DDPF_RGB) {
    format.red_mask = pixels.dwRBitMask;
    format.green_mask = pixels.dwGBitMask;
    format.blue_mask = pixels.dwBBitMask;
    if (pixels.dwFlags & DDPF_ALPHAPIXELS) format.alpha_mask = pixels.dwRGBAlphaBitMask;
  }
  return format;
}

// Empty when the surface cannot report its pixel format.
std::optional<SurfaceFormat> SurfaceFormatOf(IDirectDrawSurface* surface) {
  DDPIXELFORMAT pixels = {};
  pixels.dwSize = sizeof(pixels);
  if (surface->GetPixelFormat(&pixels) != DD_OK) return std::nullopt;
  return FormatOf(pixels);
}

// Falls back to a default format if the primary cannot report one. Bytes per pixel rounds up, so
// 15 bits give 2 and 24 give 3. It is reread after every mode change so the colour key matches the
// screen.
void ReadPrimaryFormat(DirectDrawShared& shared) {
  shared.screen_format = SurfaceFormatOf(shared.primary).value_or(SurfaceFormat{});
  shared.bytes_per_pixel = (shared.screen_format.bits_per_pixel + 7) / 8;
  shared.colour_key = OverlayColourKey(shared.screen_format);
}

// The primary is released before the object that made it. Both pointers are nulled so a later
// CreateShared starts fresh.
void ReleaseShared(DirectDrawShared& shared) {
  if (shared.primary) shared.primary->Release();
  if (shared.object) shared.object->Release();
  shared.primary = nullptr;
  shared.object = nullptr;
}

// A mode request makes the first user exclusive and full screen; otherwise the level is normal.
// Only the first user reaches this, so its level holds for later users too.
bool CreateShared(DirectDrawShared& shared, HWND window, bool exclusive) {
  DirectDrawCreateFunction create = LoadDirectDraw();
  if (!create || create(nullptr, &shared.object, nullptr) != DD_OK) {
    shared.object = nullptr;
    return false;
  }
  const DWORD level = exclusive ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN : DDSCL_NORMAL;
  if (shared.object->SetCooperativeLevel(window, level) != DD_OK) {
    ReleaseShared(shared);
    return false;
  }
  shared.exclusive = exclusive;
  return true;
}

// The stretch kinds come from GetCaps; if that call fails, they keep their earlier values.
bool CreatePrimary(DirectDrawShared& shared) {
  DDSURFACEDESC description = {};
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (shared.object->CreateSurface(&description, &shared.primary, nullptr) != DD_OK) {
    shared.primary = nullptr;
    return false;
  }
  DDCAPS capabilities = {};
  capabilities.dwSize = sizeof(capabilities);
  if (shared.object->GetCaps(&capabilities, nullptr) == DD_OK) {
    shared.overlay_stretch = AllowedStretchKinds(OverlayCapabilities(capabilities.dwFXCaps));
    shared.blit_stretch = AllowedStretchKinds(BlitCapabilities(capabilities.dwFXCaps));
  }
  ReadPrimaryFormat(shared);
  return true;
}

// Locks a surface, restoring it once when it was lost.
bool LockSurface(IDirectDrawSurface* surface, DDSURFACEDESC* description, bool* restored) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    *description = {};
    description->dwSize = sizeof(*description);
    const HRESULT result =
        surface->Lock(nullptr, description, DDLOCK_WAIT | DDLOCK_SURFACEMEMORYPTR, nullptr);
    if (result == DD_OK) return true;
    // Gives up on any error other than a lost surface, on a second loss, or when Restore fails.
    // restored tells the caller that the surface's content is gone.
    if (result != DDERR_SURFACELOST || attempt > 0 || surface->Restore() != DD_OK) return false;
    *restored = true;
  }
  return false;
}

// A YV12 surface is filled only when Yv12PitchFits accepts its pitch for the source width.
// Otherwise the surface is unlocked unchanged and creation fails with kVideoModeNotSupported.
bool ClearNewSurface(DisplayBuffer& buffer) {
  DDSURFACEDESC description;
  bool restored = false;
  if (!LockSurface(buffer.surface, &description, &restored)) return false;
  const PixelFormatCode code = buffer.flags & kBufferFormatMask;
  const bool fits = code != kYv12 || Yv12PitchFits(description.lPitch, buffer.source_width);
  if (fits) {
    FillBlack(static_cast<uint8_t*>(description.lpSurface), description.lPitch, buffer.source_width,
              buffer.source_height, code);
  }
  buffer.surface->Unlock(description.lpSurface);
  if (!fits) SetDisplayError(kVideoModeNotSupported);
  return fits;
}

// The primary style writes straight into the screen, so it allows no stretching and rejects any
// wanted stretch kind. A trial lock checks that the primary can be locked at all.
bool CreatePrimaryStyle(DisplayBuffer& buffer, uint32_t wanted_stretch) {
  if ((wanted_stretch & kAllStretchKinds) != 0) return false;
  DirectDrawShared& shared = SharedDirectDraw();
  DDSURFACEDESC description;
  bool restored = false;
  if (!LockSurface(shared.primary, &description, &restored)) return false;
  shared.primary->Unlock(description.lpSurface);
  const std::optional<PixelFormatCode> code = PixelFormatCodeOf(shared.screen_format);
  if (!code) {
    SetDisplayError(kVideoModeNotSupported);
    return false;
  }
  // The buffer borrows the shared primary. CloseDirectDrawSurface sees buffer.primary and does not
  // release it.
  buffer.surface = shared.primary;
  buffer.primary = true;
  buffer.flags = *code | kBufferShowsItself;
  buffer.allowed_stretch = 0;
  buffer.software_cursor = CursorDrawnInSoftware(buffer.window);
  return true;
}

// Styles up to kStyleUyvyOverlay are overlays and the rest are off-screen surfaces, so the order
// of the style values matters. The surface has the source size and, where the style gives a
// FourCC, that format. A palette format fails without its own text, leaving CreateSurface to
// choose one.
bool CreatePlainSurface(DisplayBuffer& buffer, uint32_t wanted_stretch) {
  DirectDrawShared& shared = SharedDirectDraw();
  const bool overlay = buffer.style <= kStyleUyvyOverlay;
  const uint32_t allowed = overlay ? shared.overlay_stretch : shared.blit_stretch;
  if (!StretchKindsAllowed(wanted_stretch, allowed)) return false;
  DDSURFACEDESC description = {};
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  description.dwWidth = buffer.source_width;
  description.dwHeight = buffer.source_height;
  if (overlay) {
    description.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
  } else {
    description.ddsCaps.dwCaps =
        DDSCAPS_OFFSCREENPLAIN |
        (buffer.style == kStyleRgbSystemOffScreen ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  }
  if (const uint32_t fourcc = StyleFourCc(buffer.style)) {
    description.dwFlags |= DDSD_PIXELFORMAT;
    description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    description.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    description.ddpfPixelFormat.dwFourCC = fourcc;
  }
  if (shared.object->CreateSurface(&description, &buffer.surface, nullptr) != DD_OK) {
    buffer.surface = nullptr;
    return false;
  }
  const std::optional<SurfaceFormat> format = SurfaceFormatOf(buffer.surface);
  const std::optional<PixelFormatCode> code = format ? PixelFormatCodeOf(*format) : std::nullopt;
  if (!code) SetDisplayError(kVideoModeNotSupported);
  // On these failures the surface stays in buffer.surface for CloseDirectDrawSurface to release.
  if (!code || *code == kPalette8) return false;
  buffer.overlay = overlay;
  buffer.off_screen = !overlay;
  // Overlays show themselves; off-screen surfaces reach the screen only through
  // BlitDirectDrawSurface.
  buffer.flags = *code | (overlay ? kBufferShowsItself : 0);
  buffer.allowed_stretch = allowed;
  return ClearNewSurface(buffer);
}

// The clipper follows the buffer's window and is attached to the shared primary, so blits onto the
// primary stay inside that window. Failing to make one is not treated as an error.
void BindClipper(DisplayBuffer& buffer) {
  DirectDrawShared& shared = SharedDirectDraw();
  if (shared.object->CreateClipper(0, &buffer.clipper, nullptr) != DD_OK) {
    buffer.clipper = nullptr;
    return;
  }
  buffer.clipper->SetHWnd(0, buffer.window);
  shared.primary->SetClipper(buffer.clipper);
}

}  // namespace

DirectDrawShared& SharedDirectDraw() {
  static DirectDrawShared shared;
  return shared;
}

// Reference-counted. Later callers join the existing object and keep the first caller's
// cooperative level; they may still take a mode change, after which the primary format is reread.
// The first caller creates the object, takes any mode change and then the primary, undoing both if
// the primary fails. *mode_taken reports whether a mode change must later be given back.
bool TakeDirectDraw(HWND window, const DisplayModeRequest* mode, bool* mode_taken) {
  DirectDrawShared& shared = SharedDirectDraw();
  *mode_taken = false;
  if (shared.users > 0) {
    ++shared.users;
    if (mode) {
      *mode_taken = TakeModeChange(*mode, true);
      ReadPrimaryFormat(shared);
    }
    return true;
  }
  if (!CreateShared(shared, window, mode != nullptr)) return false;
  shared.users = 1;
  if (mode) *mode_taken = TakeModeChange(*mode, true);
  if (!CreatePrimary(shared)) {
    if (*mode_taken) GiveBackModeChange();
    *mode_taken = false;
    shared.users = 0;
    ReleaseShared(shared);
    return false;
  }
  // The first creation may have changed the mode, so the screen is reread.
  ReadScreenMode();
  return true;
}

// Extra calls at zero users are ignored; the last user releases the object and the primary.
void GiveBackDirectDraw() {
  DirectDrawShared& shared = SharedDirectDraw();
  if (shared.users == 0 || --shared.users > 0) return;
  ReleaseShared(shared);
}

// A failed style is closed at once so no half-built surface stays behind. The clipper is bound
// only on success.
bool CreateDirectDrawSurface(DisplayBuffer& buffer, uint32_t wanted_stretch) {
  const bool created = buffer.style == kStylePrimary ? CreatePrimaryStyle(buffer, wanted_stretch)
                                                     : CreatePlainSurface(buffer, wanted_stretch);
  if (!created) {
    CloseDirectDrawSurface(buffer);
    return false;
  }
  BindClipper(buffer);
  return true;
}

// An overlay is hidden before its surface goes. A primary-style surface is the shared primary and
// is not released here, and a clipper is detached from the primary before it is released.
void CloseDirectDrawSurface(DisplayBuffer& buffer) {
  DirectDrawShared& shared = SharedDirectDraw();
  if (buffer.overlay && buffer.surface && shared.primary) {
    buffer.surface->UpdateOverlay(nullptr, shared.primary, nullptr, DDOVER_HIDE, nullptr);
  }
  if (buffer.surface && !buffer.primary) buffer.surface->Release();
  if (buffer.clipper) {
    if (shared.primary) shared.primary->SetClipper(nullptr);
    buffer.clipper->Release();
  }
  buffer.surface = nullptr;
  buffer.clipper = nullptr;
  buffer.overlay_shown = false;
}

bool LockDirectDrawSurface(DisplayBuffer& buffer, uint8_t** pixels, ptrdiff_t* pitch) {
  const DirectDrawShared& shared = SharedDirectDraw();
  const ScreenMode& screen = SharedScreen();
  // For the primary style, the source-sized area at the screen position must lie fully on screen,
  // and the window must not be minimized.
  if (buffer.primary) {
    const AreaPlacement area = {buffer.screen_position.x,
                                buffer.screen_position.y,
                                static_cast<int32_t>(buffer.source_width),
                                static_cast<int32_t>(buffer.source_height),
                                screen.width,
                                screen.height,
                                shared.bytes_per_pixel,
                                true};
    // Writing into the screen's memory must stay inside it.
    if (buffer.minimized || !AreaInsideScreen(area)) return false;
  }
  // The cursor is hidden over the area before locking. Every path out shows it again: here on
  // failure, and otherwise in UnlockDirectDrawSurface.
  HideCursorOverArea(buffer);
  DDSURFACEDESC description;
  bool restored = false;
  if (!LockSurface(buffer.surface, &description, &restored)) {
    // A failed lock asks for a full redraw, as does a restored surface below, since its content is
    // lost.
    buffer.flags |= kBufferRedrawAll;
    ShowHiddenCursor(buffer);
    return false;
  }
  if (restored) buffer.flags |= kBufferRedrawAll;
  uint8_t* start = static_cast<uint8_t*>(description.lpSurface);
  // For the primary style the pointer moves to the area's corner. For example, screen position
  // 100, 50 at 4 bytes per pixel with pitch 5120 is 400 + 256000 bytes in.
  if (buffer.primary) {
    start += static_cast<ptrdiff_t>(buffer.screen_position.x) * shared.bytes_per_pixel +
             static_cast<ptrdiff_t>(buffer.screen_position.y) * description.lPitch;
  }
  buffer.locked_pixels = start;
  *pixels = start;
  *pitch = description.lPitch;
  return true;
}

void UnlockDirectDrawSurface(DisplayBuffer& buffer) {
  buffer.surface->Unlock(nullptr);
  ShowHiddenCursor(buffer);
  // Each unlock reshows the overlay at the current position and size.
  if (buffer.overlay) UpdateOverlay(buffer);
}

// Clips the destination area to the screen and hides the overlay when none of it is visible. It
// then maps the visible part back to source pixels: a 640-wide area at x -100 over a 320-wide
// source shows from source x 50. The destination colour key limits the overlay to where the
// primary holds that colour.
void UpdateOverlay(DisplayBuffer& buffer) {
  DirectDrawShared& shared = SharedDirectDraw();
  const ScreenMode& screen = SharedScreen();
  if (!buffer.surface || !shared.primary) return;
  const RECT area = {buffer.screen_position.x, buffer.screen_position.y,
                     buffer.screen_position.x + static_cast<LONG>(buffer.destination_width),
                     buffer.screen_position.y + static_cast<LONG>(buffer.destination_height)};
  const RECT on_screen = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                          std::min<LONG>(area.right, screen.width),
                          std::min<LONG>(area.bottom, screen.height)};
  const bool visible = IsWindowVisible(buffer.window) && !buffer.minimized &&
                       on_screen.left < on_screen.right && on_screen.top < on_screen.bottom;
  if (!visible) {
    buffer.surface->UpdateOverlay(nullptr, shared.primary, nullptr, DDOVER_HIDE, nullptr);
    buffer.overlay_shown = false;
    return;
  }
  const auto to_source = [](LONG offset, uint32_t source, uint32_t destination) {
    return static_cast<LONG>(int64_t{offset} * source / std::max<uint32_t>(destination, 1));
  };
  RECT source = {
      to_source(on_screen.left - area.left, buffer.source_width, buffer.destination_width),
      to_source(on_screen.top - area.top, buffer.source_height, buffer.destination_height),
      to_source(on_screen.right - area.left, buffer.source_width, buffer.destination_width),
      to_source(on_screen.bottom - area.top, buffer.source_height, buffer.destination_height)};
  RECT target = on_screen;
  DDOVERLAYFX effects = {};
  effects.dwSize = sizeof(effects);
  effects.dckDestColorkey.dwColorSpaceLowValue = shared.colour_key;
  effects.dckDestColorkey.dwColorSpaceHighValue = shared.colour_key;
  buffer.overlay_shown =
      buffer.surface->UpdateOverlay(&source, shared.primary, &target,
                                    DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &effects) == DD_OK;
}

// The primary style draws directly, so nothing is blitted. For an overlay, each scaled rectangle
// of the primary is filled with the colour key so the overlay shows there. An off-screen surface
// is stretched onto the primary; if it or the primary is lost, both are restored and a full redraw
// is requested.
void BlitDirectDrawSurface(DisplayBuffer& buffer, const DisplayRect* rects, int count) {
  DirectDrawShared& shared = SharedDirectDraw();
  if (buffer.primary || !shared.primary) return;
  DDBLTFX fill = {};
  fill.dwSize = sizeof(fill);
  fill.dwFillColor = shared.colour_key;
  for (int i = 0; i < count; ++i) {
    const DisplayRect& rect = rects[i];
    RECT target = ScaledRect(buffer, rect);
    OffsetRect(&target, buffer.screen_position.x, buffer.screen_position.y);
    if (buffer.overlay) {
      shared.primary->Blt(&target, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
    } else {
      RECT source = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
      if (shared.primary->Blt(&target, buffer.surface, &source, DDBLT_WAIT, nullptr) ==
          DDERR_SURFACELOST) {
        shared.primary->Restore();
        buffer.surface->Restore();
        buffer.flags |= kBufferRedrawAll;
      }
    }
  }
}

}  // namespace vx
