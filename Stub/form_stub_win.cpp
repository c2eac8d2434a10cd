/*
 * Builds the screensaver's main window, registers its class on first use, and routes each message
 * through StaticWindowProc, which binds the HWND to the TFormStub passed to CreateWindowExA and
 * hands later messages to WindowProc. The constructor runs FormCreate, which picks a setup by the
 * global mode. Run mode creates the Flash control, goes full screen, loads the movie, hides the
 * cursor and starts a timer that ends the program when the mouse moves. Configure mode removes the
 * sizing frame, fits the window to the settings movie when that setting is on, and places it at
 * the cursor. Key presses go through the replaceable on_key_down_ handler, which the window and
 * the control share. The destructor runs FormDestroy, which stops the timer, opens the exit URL,
 * and frees the control before the preview and the file storage.
 */
#include "Stub/form_stub_win.h"

#include "saver/app_settings.h"
#include "Stub/application_win.h"
#include "saver/exit_url.h"
#include "Stub/fscommands.h"
#include "Stub/ole_error_win.h"
#include "Stub/player_installer_win.h"
#include "Stub/previewer_win.h"
#include "Stub/project_storage_win.h"
#include "Stub/registry_win.h"
#include "Stub/shell_launch_win.h"
#include "saver/stub_globals.h"
#include "saver/window_geometry.h"

namespace stub {
namespace {

constexpr const char* kFormClass = "TFormStub";
constexpr int kDesignLeft = 587;
constexpr int kDesignTop = 135;
constexpr int kDesignWidth = 586;
constexpr int kDesignHeight = 438;
constexpr const char* kDesignCaption = "FormStub";
constexpr UINT_PTR kExitTimerId = 1;
constexpr UINT kExitTimerInterval = 100;
constexpr LONG kNoResizeStyles = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;  // 0x70000

// Set by the constructor once the window exists and cleared in the destructor, so FormStub()
// returns null while CreateWindowExA is still running.
TFormStub* the_form = nullptr;

void RegisterFormClass(WNDPROC procedure) {
  // As a function-local static, the lambda runs on the first call only, so the class is registered
  // once per process with the first procedure given; a failed registration is not retried and
  // shows up as CreateWindowExA failing.
  static const bool registered = [procedure] {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is how the platform names a system colour as a class background brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kFormClass;
    return RegisterClassA(&window_class) != 0;
  }();
  (void)registered;
}

Bounds WindowBounds(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  // Outer bounds, frame included, in screen coordinates; width and height come from the edges,
  // e.g. left 100 and right 686 give width 586.
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Size ClientSize(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  // The client rectangle always starts at 0,0, so right and bottom are its width and height.
  return {rect.right, rect.bottom};
}

Size ScreenSize(HWND window) {
  HDC context = GetDC(window);
  // The display resolution in pixels, read from the window's device context, which is released
  // before returning.
  const Size size{GetDeviceCaps(context, HORZRES), GetDeviceCaps(context, VERTRES)};
  ReleaseDC(window, context);
  return size;
}

void SetBounds(HWND window, const Bounds& bounds) {
  SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TFormStub* FormStub() {
  return the_form;
}

TFormStub::TFormStub() {
  RegisterFormClass(&StaticWindowProc);
  // this travels as the creation parameter so StaticWindowProc can bind the HWND to this object on
  // WM_NCCREATE, before CreateWindowExA returns.
  window_ = CreateWindowExA(0, kFormClass, kDesignCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight, nullptr, nullptr,
                            GetModuleHandleA(nullptr), this);
  // On failure the_form stays null and FormCreate never runs.
  if (window_ == nullptr) throw std::runtime_error("Cannot create the main window");
  the_form = this;
  Application().MainWindow = window_;
  // Installed before FormCreate because StartMovie in run mode replaces it with a handler that
  // ends the program.
  on_key_down_ = [this](WPARAM key) { FormKeyDown(key); };
  FormCreate();
}

TFormStub::~TFormStub() {
  // FormDestroy runs while the window still exists, since it kills the window's timer and resets
  // the control.
  Guarded([this] { FormDestroy(); });
  Application().MainWindow = nullptr;
  // Clearing the user data detaches this object, so messages sent during DestroyWindow reach
  // GuardedWindowProc with a null form rather than a pointer to an object being destroyed.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  the_form = nullptr;
}

void TFormStub::FormCreate() {
  try {
    // An EOleSysError here means the Flash control could not be created; the player is then
    // offered, the main form stays hidden and the program ends.
    SetUpMode();
  } catch (const EOleSysError&) {
    // The control could not be made: no player is installed.
    Guarded(HandleFlashPlayerMissing);
    Application().ShowMainForm = false;
    Application().Terminate();
  } catch (const std::exception& error) {
    // Other failures are reported, and the form keeps whatever part of the setup had finished.
    Application().ShowException(error);
  }
}

void TFormStub::SetUpMode() {
  switch (StubGlobals().Mode) {
    case smPreview:
      StartPreview();
      break;
    case smConfigure:
      SetupConfigureWindow();
      StartMovie();
      break;
    case smRun:
      SetupRunWindow();
      StartMovie();
      break;
    // The password mode sets up nothing, leaving the window empty.
    case smPassword:
      break;
  }
}

void TFormStub::CreateFlashControl() {
  TApplication& application = Application();
  application.Title = StubGlobals().ProjectName;
  SetWindowTextA(window_, application.Title.c_str());
  // The title is set before the control is created as the window's child, and the control exists
  // before StartMovie loads into it.
  flash_ = std::make_unique<TShockwaveFlash>(window_);
  flash_->SetMenu(false);
  flash_->OnFSCommand = [this](const std::string& command, const std::string& args) {
    FlashHandleFSCommand(command, args);
  };
  // The form sees the control's keys first.
  flash_->OnKeyDown = [this](WPARAM key) { on_key_down_(key); };
}

void TFormStub::SetupRunWindow() {
  CreateFlashControl();
  // is_full_screen_ starts false, so this first toggle turns full screen on.
  ToggleFullScreen();
}

void TFormStub::SetupConfigureWindow() {
  CreateFlashControl();
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  // Clearing the sizing frame and the minimise and maximise boxes fixes the window's size;
  // SWP_FRAMECHANGED in the next call makes the system apply the changed frame.
  SetWindowLongA(window_, GWL_STYLE, style & ~kNoResizeStyles);
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (ProjectSettings().IsOn("Flash", "SCRSettingsSWF")) {
    const Size client = MovieClientSize(StubGlobals().FlashHeader);
    const Bounds window = WindowBounds(window_);
    const Size current = ClientSize(window_);
    // Changes the outer size by the gap between the movie's client size and the current one,
    // keeping the frame: e.g. outer width 586 with client 570 and a 400-wide movie gives 416.
    SetWindowPos(window_, nullptr, 0, 0, window.width - current.width + client.width,
                 window.height - current.height + client.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  POINT cursor = {};
  GetCursorPos(&cursor);
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const Bounds window = WindowBounds(window_);
  // Runs after the resize so the placement uses the final window size together with the cursor and
  // the work-area size.
  const Point place = PlaceAtCursor({cursor.x, cursor.y}, {window.width, window.height},
                                    {work.right - work.left, work.bottom - work.top});
  SetWindowPos(window_, nullptr, place.x, place.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormStub::LoadMovie() {
  const TStubGlobals& globals = StubGlobals();
  flash_->SetFlashVars(globals.StartVars);
  // The movie path is relative to the storage's shadow directory.
  flash_->SetMovie(FileStorage()->ShadowDirectory() + globals.MoviePath);
}

void TFormStub::StartMovie() {
  TApplication& application = Application();
  if (StubGlobals().Mode == smConfigure) {
    // Configure mode needs the settings movie; without it the configured message is shown and the
    // program ends without showing the form.
    if (!ProjectSettings().IsOn("Flash", "SCRSettingsSWF")) {
      MessageBoxA(window_, GetSetting("Flash", "NoSCRSettingsMsg").c_str(),
                  application.Title.c_str(), MB_OK);
      application.ShowMainForm = false;
      application.Terminate();
      return;
    }
    LoadMovie();
    return;
  }
  LoadMovie();
  // Run mode only: the cursor is hidden and its position becomes the baseline CheckMouseMoved
  // compares against.
  ShowCursor(FALSE);
  POINT cursor = {};
  GetCursorPos(&cursor);
  last_mouse_x_ = cursor.x;
  last_mouse_y_ = cursor.y;
  // exit_timer_ records whether SetTimer succeeded so FormDestroy kills only a started timer;
  // without it, mouse movement never ends the run.
  exit_timer_ = SetTimer(window_, kExitTimerId, kExitTimerInterval, nullptr) != 0;
  // Any key now ends the program; the control's OnKeyDown calls through on_key_down_, so keys
  // pressed over the movie count too.
  on_key_down_ = [](WPARAM) { Application().Terminate(); };
}

void TFormStub::CheckMouseMoved() {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;  // no reading this tick: look again at the next
  // Each tick compares against the previous tick's position, not the first one, because the
  // baseline moves below after every reading within tolerance.
  if (MouseMovedBeyondTolerance({last_mouse_x_, last_mouse_y_}, {cursor.x, cursor.y})) {
    KillTimer(window_, kExitTimerId);
    Application().Terminate();
    return;
  }
  last_mouse_x_ = cursor.x;
  last_mouse_y_ = cursor.y;
}

void TFormStub::ToggleFullScreen() {
  // Drawing is held off while the bounds change and released at the end.
  LockWindowUpdate(window_);
  is_full_screen_ = !is_full_screen_;
  if (is_full_screen_) {
    // The bounds before going full screen are saved so the next toggle restores them exactly.
    GetWindowRect(window_, &saved_bounds_);
    POINT origin = {0, 0};
    // The client origin in screen coordinates lets FullScreenBounds relate the client area to the
    // outer bounds, alongside the client and screen sizes.
    ClientToScreen(window_, &origin);
    SetBounds(window_, FullScreenBounds(WindowBounds(window_), {origin.x, origin.y},
                                        ClientSize(window_), ScreenSize(window_)));
  } else {
    SetBounds(window_,
              {saved_bounds_.left, saved_bounds_.top, saved_bounds_.right - saved_bounds_.left,
               saved_bounds_.bottom - saved_bounds_.top});
  }
  LockWindowUpdate(nullptr);
}

void TFormStub::FormResize() {
  // WM_SIZE also arrives during CreateWindowExA and before CreateFlashControl; the check skips
  // those.
  if (!flash_) return;
  flash_->AlignToParent();
  flash_->ActivateInPlace();
}

void TFormStub::FormDestroy() {
  if (exit_timer_) KillTimer(window_, kExitTimerId);
  exit_timer_ = false;
  // The exit URL is opened before the control and the storage are freed.
  OpenExitUrl();
  flash_.reset();
  // The preview's control reads through the storage handler: it goes first.
  FreePreview();
  FreeFileStorage();
}

void TFormStub::OpenExitUrl() {
  const bool once = ProjectSettings().IsOn("Misc", "ExitURLOnce");
  // The registry marker is read only when the URL should open once; otherwise PlanExitUrl gets 0.
  const uint32_t marker = once ? Registry().ReadInteger(kVendorKey, kExitUrlOpenedValue) : 0;
  const ExitUrlPlan plan = PlanExitUrl(ProjectSettings(), marker);
  if (plan.write_marker) Registry().WriteInteger(kVendorKey, kExitUrlOpenedValue, 1);
  if (plan.open) ShellOpen(GetSetting("Misc", "ExitURL"));
}

// Empty handlers; keys reach FormKeyDown only through on_key_down_, and only until run mode
// replaces it.
void TFormStub::FormKeyDown(WPARAM) {}
void TFormStub::FormKeyUp(WPARAM) {}
void TFormStub::FormKeyPress(WPARAM) {}

void TFormStub::MenuHomepageClick() {
  ShellOpen(StubGlobals().Homepage);
}
void TFormStub::MenuContactClick() {
  ShellOpen("mailto:" + StubGlobals().Email);
}

void TFormStub::FlashHandleFSCommand(const std::string& command, const std::string& args) {
  DispatchFSCommand(command, args);
}

LRESULT TFormStub::WMGetMinMaxInfo(WPARAM wparam, LPARAM lparam) {
  // The default handler fills MINMAXINFO first; only the maximum tracking size is replaced,
  // computed from the outer size, client size and screen resolution.
  DefWindowProcA(window_, WM_GETMINMAXINFO, wparam, lparam);
  auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
  const Bounds window = WindowBounds(window_);
  const Size track =
      FullScreenTrackSize({window.width, window.height}, ClientSize(window_), ScreenSize(window_));
  info->ptMaxTrackSize = {track.width, track.height};
  return 0;
}

LRESULT TFormStub::WMSyscommand(WPARAM wparam, LPARAM lparam) {
  // The low four bits of the command are used by the system, so they are masked off before
  // comparing.
  switch (wparam & 0xFFF0) {
    case SC_MINIMIZE:
      ShowWindow(window_, SW_MINIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(window_, SW_RESTORE);
      return 0;
    default:
      return DefWindowProcA(window_, WM_SYSCOMMAND, wparam, lparam);
  }
}

LRESULT CALLBACK TFormStub::StaticWindowProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  // WM_NCCREATE carries the creation parameter, so window_ is set here, before CreateWindowExA
  // returns; messages earlier than it find no user data and go on with a null form.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    auto* form = static_cast<TFormStub*>(create->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  return GuardedWindowProc(reinterpret_cast<TFormStub*>(GetWindowLongPtrA(window, GWLP_USERDATA)),
                           window, message, wparam, lparam, DefWindowProcA);
}

LRESULT TFormStub::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // never erased: the movie covers the client area
    case WM_GETMINMAXINFO:
      return WMGetMinMaxInfo(wparam, lparam);
    case WM_SYSCOMMAND:
      return WMSyscommand(wparam, lparam);
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_TIMER:
      // Only the exit timer's ticks are acted on; other timer IDs are dropped.
      if (wparam == kExitTimerId) CheckMouseMoved();
      return 0;
    case WM_KEYDOWN:
      // Goes through on_key_down_, so run mode's handler also ends the program on the window's own
      // keys.
      on_key_down_(wparam);
      return 0;
    case WM_KEYUP:
      FormKeyUp(wparam);
      return 0;
    case WM_CHAR:
      FormKeyPress(wparam);
      return 0;
    case WM_CLOSE:
      // Closing the window ends the program; the form itself is destroyed after the loop.
      Application().Terminate();
      return 0;
    default:
      return DefWindowProcA(window_, message, wparam, lparam);
  }
}

}  // namespace stub
