// Display-mode changes for full-screen play, through DirectDraw when it is in use and
// through the system's display settings otherwise; restored when the last user closes.
#include <windows.h>

#include "player/display/display_internal_win.h"

namespace vx {

namespace {

struct ModeChangeShared {
  int users = 0;
};
// The number of buffers holding a mode-change use. It becomes non-zero only after a search has
// actually changed the mode.
ModeChangeShared g_mode;

class DirectDrawModes : public DisplayModeSetter {
 public:
  explicit DirectDrawModes(IDirectDraw* object) : object_(object) {}
  bool SetMode(int32_t width, int32_t height, int depth) override {
    return object_->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                   static_cast<DWORD>(depth)) == DD_OK;
  }
  int ScreenDepth() override {
    DDSURFACEDESC mode = {};
    mode.dwSize = sizeof(mode);
    // A failed query reports depth 0, which matches no non-zero requested depth, so the search
    // counts that try as failed.
    if (object_->GetDisplayMode(&mode) != DD_OK) return 0;
    return static_cast<int>(mode.ddpfPixelFormat.dwRGBBitCount);
  }
  void ResetMode() override { object_->RestoreDisplayMode(); }

 private:
  IDirectDraw* object_;
};

class DisplaySettingsModes : public DisplayModeSetter {
 public:
  bool SetMode(int32_t width, int32_t height, int depth) override {
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (depth != 0) {
      mode.dmBitsPerPel = static_cast<DWORD>(depth);
      mode.dmFields |= DM_BITSPERPEL;
    }
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }
  // Reads through the shared screen record, so that record also shows the mode just set.
  int ScreenDepth() override {
    ReadScreenMode();
    return SharedScreen().bits_per_pixel;
  }
  void ResetMode() override { ChangeDisplaySettingsA(nullptr, 0); }
};

}  // namespace

bool TakeModeChange(const DisplayModeRequest& request, bool through_directdraw) {
  // Later users share the mode the first user set, whatever they requested; no new search runs.
  if (g_mode.users > 0) {
    ++g_mode.users;
    return true;
  }
  bool changed = false;
  if (through_directdraw) {
    DirectDrawModes modes(SharedDirectDraw().object);
    // The DirectDraw path passes false: a refused depth is not reset before the next try, and
    // there is no size-only last try.
    changed = SearchDisplayMode(request, false, modes);
  } else {
    DisplaySettingsModes modes;
    changed = SearchDisplayMode(request, true, modes);
  }
  // The screen is re-read even when nothing changed, because on the DirectDraw path a try that set
  // the wrong depth is left in place.
  ReadScreenMode();
  if (changed) g_mode.users = 1;
  return changed;
}

void GiveBackModeChange() {
  // Give-backs at zero are ignored. Only the call that takes the count from 1 to 0 restores the
  // mode.
  if (g_mode.users == 0 || --g_mode.users > 0) return;
  DirectDrawShared& directdraw = SharedDirectDraw();
  // When DirectDraw is held, both restore calls run, so the mode is restored whichever path
  // changed it.
  if (directdraw.users > 0) directdraw.object->RestoreDisplayMode();
  ChangeDisplaySettingsA(nullptr, 0);
  ReadScreenMode();
}

}  // namespace vx
