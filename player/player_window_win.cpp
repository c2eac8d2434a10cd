// The window procedure: keys, mouse, focus, painting and the screensaver's rules.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include "player/app/closing_image.h"
#include "player/player_win.h"
#include "player/runtime/system_library_win.h"

namespace vx {
namespace {

// Bits of disabled_controls. Each one blocks the matching key in OnChar.
constexpr uint32_t kDisablePause = 1;
constexpr uint32_t kDisableSkip = 2;
constexpr uint32_t kDisableQuit = 4;
// The number of distinct cursor positions that count as screensaver input.
constexpr int kMovesThatQuit = 6;
// The WM_POWERBROADCAST code PBT_APMSUSPEND, sent when the system is about to suspend.
constexpr WPARAM kSuspendNotification = 4;

bool SaverMode(const Player& p) {
  return p.settings.saver_mode != 0;
}

bool Disabled(const Player& p, uint32_t control) {
  return (p.settings.disabled_controls & control) != 0;
}

void PauseMovie(Player& p, bool pause) {
  if (p.movie) MoviePause(p.movie, pause);
}

// The screensaver password of the Windows 95 family; anything missing counts as accepted.
bool PasswordAccepted(Player& p) {
  // Returns true at once unless running as the full screensaver with "/s" and not yet accepted.
  // Only the Windows 95 platform family checks a password here.
  if (p.settings.saver_mode != kSaverRunS || p.password_accepted) return true;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) return true;
  DWORD use_password = 0, size = sizeof use_password;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != 0) {
    return true;
  }
  const LONG read = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&use_password), &size);
  RegCloseKey(key);
  if (read != 0 || use_password == 0) return true;
  // A missing control panel library or a missing verify function counts as accepted.
  HMODULE library = LoadSystemLibrary("PASSWORD.CPL");
  if (!library) return true;
  using Verify = BOOL(WINAPI*)(HWND);
  auto verify = reinterpret_cast<Verify>(
      reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
  bool accepted = true;
  if (verify) {
    // Set while the password dialog is open, so the window procedure does not treat input aimed at
    // the dialog as screensaver input.
    p.checking_password = true;
    accepted = verify(p.window) != 0;
    p.checking_password = false;
  }
  FreeLibrary(library);
  if (accepted) {
    p.password_accepted = true;
  } else {
    // After a refusal the move count restarts from the current cursor position, so six fresh moves
    // are needed before asking again.
    GetCursorPos(&p.last_mouse);
    p.mouse_moves = 0;
  }
  return accepted;
}

// A key or button in a screensaver: the password (run with "/s"), then the quit.
void SaverInput(Player& p) {
  // The movie is held paused while the password is asked. On refusal it goes back to whatever
  // pause state the user had chosen.
  PauseMovie(p, true);
  if (!PasswordAccepted(p)) {
    PauseMovie(p, p.user_paused);
    return;
  }
  RequestQuit();
}

// WM_MOUSEMOVE can arrive without the cursor moving, so only real position changes are counted.
// The sixth one acts like a key press.
void CountMouseMove(Player& p) {
  POINT position{};
  GetCursorPos(&position);
  if (position.x == p.last_mouse.x && position.y == p.last_mouse.y) return;
  p.last_mouse = position;
  if (++p.mouse_moves >= kMovesThatQuit) SaverInput(p);
}

void Paint(Player& p, HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const bool interlaced = p.movie && Interlaced(p.movie);
  // Fills with black once the first frame is shown, or when black fill, the statistics line or
  // interlacing needs it. The picture area is clipped out except when interlaced, where the movie
  // leaves every second line for this black fill. The 4096 by 4096 rectangle relies on the paint
  // clip to limit the fill.
  if (p.first_frame_shown || p.settings.black_fill || p.statistics || interlaced) {
    if (!interlaced && p.first_frame_shown) {
      ExcludeClipRect(dc, p.area_x, p.area_y, p.area_x + int(p.area_width),
                      p.area_y + int(p.area_height));
    }
    const RECT everything{0, 0, 4096, 4096};
    FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(window, &paint);
  // After painting, full_copy is set and the buffer is blitted again where it needs it, so the
  // picture and the statistics line come back over the black fill.
  if (p.first_frame_shown && p.buffer) {
    p.full_copy = true;
    if (DisplayBufferNeedsBlit(p.buffer)) BlitDisplayBuffer(p.buffer, nullptr, 0);
    if (p.statistics) DrawStatisticsLine();
  }
}

// Enter only resumes playback, while Space toggles the user's pause. Esc asks to quit and '.' ends
// the current movie. Each key is ignored when its bit is set in disabled_controls.
void OnChar(Player& p, WPARAM character) {
  switch (character) {
    case VK_RETURN:
      if (!Disabled(p, kDisablePause)) PauseMovie(p, false);
      break;
    case VK_ESCAPE:
      if (!Disabled(p, kDisableQuit)) RequestQuit();
      break;
    case ' ':
      if (!Disabled(p, kDisablePause)) {
        p.user_paused = !p.user_paused;
        PauseMovie(p, p.user_paused);
      }
      break;
    case '.':
      if (!Disabled(p, kDisableSkip) && p.flow) p.flow->EndThisMovie();
      break;
    default:
      break;
  }
}

bool IgnoredSaverCommand(WPARAM command) {
  // The low four bits of a WM_SYSCOMMAND code are used by the system, so they are masked off
  // before comparing. The listed commands are dropped so a running screensaver cannot be closed,
  // switched away from or restarted.
  switch (command & 0xFFF0) {
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_CLOSE:
    case SC_SCREENSAVE:
      return true;
    default:
      return false;
  }
}

void OnWindowPosChanging(Player& p, WINDOWPOS* position) {
  // Passes the proposed top-left through AdjustDisplayPosition unless the move is suppressed or no
  // display buffer exists.
  if ((position->flags & SWP_NOMOVE) || !p.buffer) return;
  int32_t x = position->x, y = position->y;
  AdjustDisplayPosition(p.buffer, &x, &y);
  position->x = x;
  position->y = y;
}

}  // namespace

bool InScreensaverMode() {
  return SaverMode(ThePlayer());
}

// Without a playback flow nothing happens. A snapshot is taken when the flow's RequestQuit returns
// true, and the movie is then unpaused whatever the user's pause state.
void RequestQuit() {
  Player& p = ThePlayer();
  if (!p.flow) return;
  if (p.flow->RequestQuit()) TakeSummarySnapshot();
  PauseMovie(p, false);
}

LRESULT CALLBACK PlayerWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Player& p = ThePlayer();
  const bool saver = SaverMode(p);
  const bool preview = p.settings.saver_mode > kSaverConfigure;
  // Screensaver input applies only to a full screensaver, not a preview, and never while the
  // password dialog is open.
  const bool saver_input = saver && !preview && !p.checking_password;
  switch (message) {
    case WM_DESTROY:
      p.destroying = true;
      PostQuitMessage(0);
      return 0;
    case WM_SETFOCUS:
      if (!p.settings.keep_playing) PauseMovie(p, p.user_paused);
      p.active = true;
      return 0;
    case WM_KILLFOCUS:
      if (!p.settings.keep_playing) PauseMovie(p, true);
      p.active = false;
      return 0;
    case WM_PAINT:
      Paint(p, window);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased. Paint does all the black filling itself.
      return 1;
    case WM_ACTIVATEAPP:
      // When the program loses activation in saver modes up to 15, this counts as a request to
      // quit once the password is accepted.
      if (saver_input && p.settings.saver_mode <= 15 && !wparam) {
        if (PasswordAccepted(p)) RequestQuit();
      }
      return 0;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(p, reinterpret_cast<WINDOWPOS*>(lparam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      // Breaks instead of returning, so DefWindowProcA still handles the message after the display
      // buffer has been repositioned.
      if (p.buffer) SetDisplayPosition(p.buffer, p.area_x, p.area_y);
      break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // In a full screensaver any key or button press goes to the password check and quit.
      // Otherwise the message falls through to DefWindowProcA.
      if (saver_input) {
        SaverInput(p);
        return 0;
      }
      break;
    case WM_CHAR:
      // A screensaver's keys were its input on WM_KEYDOWN already: acting on the character
      // as well would let Esc quit past a refused password, and Space pause the movie.
      if (!saver) OnChar(p, wparam);
      return 0;
    case WM_SYSCOMMAND:
      if (saver && IgnoredSaverCommand(wparam)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (saver_input) CountMouseMove(p);
      return 0;
    case WM_LBUTTONUP:
      // A click while the closing image is showing opens the project page.
      if (p.flow && p.flow->showing_closing_image()) {
        ShellExecuteA(nullptr, "open", kProjectPage, nullptr, nullptr, SW_SHOWNORMAL);
      }
      return 0;
    case WM_POWERBROADCAST:
      // A suspend notice ends a full screensaver once the password is accepted.
      if (saver && !preview && wparam == kSuspendNotification && PasswordAccepted(p)) {
        RequestQuit();
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace vx
