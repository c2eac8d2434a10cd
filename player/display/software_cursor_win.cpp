// The primary-surface style writes straight into the screen's memory. A cursor that the
// system draws into that memory itself (a software cursor) would be overwritten and
// later restored over the new picture, so it is hidden while a lock covers it. The test
// writes one byte under the cursor through the surface and reads it back through GDI:
// a software cursor puts its saved background back over the byte when it hides.
#include <windows.h>

#include "player/display/display_internal_win.h"

namespace vx {

namespace {

constexpr char kProbeClass[] = "MouseTypeWind";
// The side of the probe window, which is centred on the cursor so the cursor lies over it.
constexpr int kProbeSize = 32;
// Bounds the lock loop when the surface keeps being lost.
constexpr int kLockTries = 16;

struct SurfaceMemory {
  uint8_t* address = nullptr;
  LONG pitch = 0;
  int bits_per_pixel = 0;
};

// The last probe's answer, with the conditions it was taken under. A new probe runs when the class
// cursor, the surface address or the depth differs.
struct RememberedAnswer {
  bool valid = false;
  HCURSOR cursor = nullptr;
  uint8_t* address = nullptr;
  int bits_per_pixel = 0;
  bool software = false;
};
RememberedAnswer g_remembered;

// Locks the primary surface, restoring it while it is lost; null address on failure.
SurfaceMemory LockPrimary(IDirectDrawSurface* primary) {
  // After DDERR_SURFACELOST the surface is restored and the lock is tried again. Any other error,
  // or a failed Restore, ends the loop with an empty result.
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    DDSURFACEDESC description = {};
    description.dwSize = sizeof(description);
    const HRESULT result =
        primary->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_SURFACEMEMORYPTR, nullptr);
    if (result == DD_OK) {
      return {static_cast<uint8_t*>(description.lpSurface), description.lPitch,
              static_cast<int>(description.ddpfPixelFormat.dwRGBBitCount)};
    }
    if (result != DDERR_SURFACELOST || primary->Restore() != DD_OK) break;
  }
  return {};
}

void HideCompletely() {
  // ShowCursor returns the new display count, and the cursor is hidden while that count is
  // negative. This loop decrements until the count first goes negative.
  while (ShowCursor(FALSE) >= 0) {
  }
}

void ShowCompletely() {
  while (ShowCursor(TRUE) < 0) {
  }
}

void RestoreShowCount(int count) {
  // ShowCursor cannot read the count without changing it, so the first call both reads and
  // increments. The loops then step the count to the saved value from either side.
  int now = ShowCursor(TRUE);
  while (now > count) now = ShowCursor(FALSE);
  while (now < count) now = ShowCursor(TRUE);
}

// Drains the probe's pending messages and paints it, so the probe is up under the cursor before
// any pixel is read.
void LetProbeSettle(HWND probe) {
  MSG message;
  while (PeekMessageA(&message, probe, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  UpdateWindow(probe);
}

bool ProbeSoftwareCursor(IDirectDrawSurface* primary, const SurfaceMemory& memory, HCURSOR cursor) {
  POINT at = {0, 0};
  GetCursorPos(&at);
  const ScreenMode& mode = SharedScreen();
  // A cursor outside the screen leaves no pixel to test, so the answer is no software cursor.
  if (at.x < 0 || at.y < 0 || at.x >= mode.width || at.y >= mode.height) return false;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA probe_class = {};
  probe_class.lpfnWndProc = DefWindowProcA;
  probe_class.hInstance = instance;
  // The probe carries the window's class cursor, so the test runs with the cursor the window would
  // show.
  probe_class.hCursor = cursor;
  probe_class.lpszClassName = kProbeClass;
  RegisterClassA(&probe_class);
  HWND probe = CreateWindowExA(WS_EX_TOPMOST, kProbeClass, "", WS_POPUP | WS_VISIBLE,
                               at.x - kProbeSize / 2, at.y - kProbeSize / 2, kProbeSize, kProbeSize,
                               nullptr, nullptr, instance, nullptr);
  if (probe) LetProbeSettle(probe);
  // The decrement returns the old count minus one, so adding 1 recovers the count from before the
  // call. RestoreShowCount later undoes the call itself.
  const int show_count = ShowCursor(FALSE) + 1;
  HCURSOR previous = GetCursor();
  HDC screen = GetDC(nullptr);

  HideCompletely();
  // With the cursor hidden, this reads the screen's own pixel under the cursor position.
  const COLORREF before = GetPixel(screen, at.x, at.y);
  SetCursor(cursor);
  ShowCompletely();
  const SurfaceMemory locked = LockPrimary(primary);
  if (locked.address) {
    // While the cursor is showing, writes 0xFF (when the pixel read as black) or 0 (otherwise)
    // into the first byte of that pixel in surface memory.
    const int bytes = (memory.bits_per_pixel + 7) / 8;
    locked.address[static_cast<ptrdiff_t>(at.y) * locked.pitch + at.x * bytes] =
        before == 0 ? 0xFF : 0;
    primary->Unlock(nullptr);
  }
  HideCompletely();
  const COLORREF after = GetPixel(screen, at.x, at.y);
  // A failed lock counts as no software cursor.
  const bool software = locked.address && after == before;
  // The written byte stayed on the screen, so the pixel's original colour is put back through GDI.
  if (locked.address && !software) SetPixel(screen, at.x, at.y, before);

  ReleaseDC(nullptr, screen);
  if (probe) DestroyWindow(probe);
  UnregisterClassA(kProbeClass, instance);
  // The show count and the cursor are restored last, after the probe window and its class are
  // gone.
  RestoreShowCount(show_count);
  SetCursor(previous);
  return software;
}

}  // namespace

bool CursorDrawnInSoftware(HWND window) {
  if (!GetSystemMetrics(SM_MOUSEPRESENT)) return false;
  IDirectDrawSurface* primary = SharedDirectDraw().primary;
  // The lock only reads the surface address and depth that key the remembered answer, and it is
  // released at once.
  const SurfaceMemory memory = LockPrimary(primary);
  if (!memory.address) return false;
  primary->Unlock(nullptr);
  // The window's class cursor is the cursor that gets tested, and it is part of the key.
  const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
  if (g_remembered.valid && g_remembered.cursor == cursor &&
      g_remembered.address == memory.address &&
      g_remembered.bits_per_pixel == memory.bits_per_pixel) {
    return g_remembered.software;
  }
  const bool software = ProbeSoftwareCursor(primary, memory, cursor);
  g_remembered = {true, cursor, memory.address, memory.bits_per_pixel, software};
  return software;
}

void HideCursorOverArea(DisplayBuffer& buffer) {
  if (!buffer.software_cursor) return;
  POINT at = {0, 0};
  GetCursorPos(&at);
  // A box the size of the system cursor, with its top-left corner at the cursor position.
  const RECT cursor = {at.x, at.y, at.x + GetSystemMetrics(SM_CXCURSOR),
                       at.y + GetSystemMetrics(SM_CYCURSOR)};
  const RECT area = {buffer.screen_position.x, buffer.screen_position.y,
                     buffer.screen_position.x + static_cast<LONG>(buffer.destination_width),
                     buffer.screen_position.y + static_cast<LONG>(buffer.destination_height)};
  RECT overlap;
  // Only a cursor overlapping the area is hidden. Each hide is counted so ShowHiddenCursor can
  // undo exactly as many.
  if (!IntersectRect(&overlap, &cursor, &area)) return;
  ShowCursor(FALSE);
  ++buffer.cursor_hides;
}

void ShowHiddenCursor(DisplayBuffer& buffer) {
  // Shows the cursor once for each counted hide, leaving the count at 0.
  for (; buffer.cursor_hides > 0; --buffer.cursor_hides) ShowCursor(TRUE);
}

}  // namespace vx
