/*
 * StartPreview turns the second command-line argument into the preview pane's handle. It builds a
 * child window over that pane, then a Flash control inside the window that plays the project's
 * start file from the shadow directory's data folder. Both objects sit in one function-local
 * Preview. PreviewFlash reads that Preview, and FreePreview tears it down.
 */
#include "Stub/previewer_win.h"

#include "saver/app_settings.h"
#include "Stub/application_win.h"
#include "Stub/command_line_win.h"
#include "Stub/fscommands.h"
#include "Stub/project_storage_win.h"
#include "saver/saver_mode.h"
#include "saver/stub_globals.h"

namespace stub {
namespace {

constexpr const char* kPreviewClass = "TScrnSvrPreviewWindow";

struct Preview {
  std::unique_ptr<TScrnSvrPreviewWindow> window;
  std::unique_ptr<TShockwaveFlash> flash;
};

// Built on first use and kept for the rest of the process, so PreviewFlash returns null until
// StartPreview has filled it.
Preview& ThePreview() {
  static Preview preview;
  return preview;
}

void RegisterPreviewClass(WNDPROC procedure) {
  // The static lambda runs on the first call only, so the class is registered once per process. A
  // failed registration is not reported here; CreateWindowExA then finds no such class and the
  // constructor throws.
  static const bool registered = [procedure] {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = kPreviewClass;
    return RegisterClassA(&window_class) != 0;
  }();
  (void)registered;
}

}  // namespace

TScrnSvrPreviewWindow::TScrnSvrPreviewWindow(HWND parent) {
  RegisterPreviewClass(&WindowProc);
  RECT outer = {};
  GetWindowRect(parent, &outer);
  // The child takes the parent's outer size at client origin: an outer rectangle of
  // (100,200)-(252,312) gives a 152 by 112 window at (0,0).
  window_ = CreateWindowExA(0, kPreviewClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            outer.right - outer.left, outer.bottom - outer.top, parent, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) throw std::runtime_error("Cannot create the preview window");
}

TScrnSvrPreviewWindow::~TScrnSvrPreviewWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

LRESULT CALLBACK TScrnSvrPreviewWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // The preview pane destroys its child when it no longer needs it: that ends the program.
      PostQuitMessage(0);
      return 0;
    // These messages return 0 without reaching DefWindowProcA, so the preview does not react to
    // mouse movement or clicks.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

void StartPreview() {
  const std::vector<std::string>& args = CommandLineArguments();
  TStubGlobals& globals = StubGlobals();
  TApplication& application = Application();
  if (args.size() < 2) return;
  globals.PreviewParent = ParsePreviewHandle(args[1]);
  application.ShowMainForm = false;
  // PreviewParent holds the handle as an integer; going through intptr_t widens it to pointer size
  // before it becomes an HWND.
  const HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(globals.PreviewParent));
  if (parent == nullptr || !IsWindow(parent)) {
    // Nothing could ever end a hidden process without a preview pane.
    application.Terminate();
    return;
  }
  Preview& preview = ThePreview();
  // The window comes first because the control is created on its handle.
  preview.window = std::make_unique<TScrnSvrPreviewWindow>(parent);
  preview.flash = std::make_unique<TShockwaveFlash>(preview.window->Handle());
  preview.flash->SetMenu(false);
  preview.flash->OnFSCommand = DispatchFSCommand;
  preview.flash->SetFlashVars(globals.StartVars);
  preview.flash->SetMovie(FileStorage()->ShadowDirectory() + "data\\" +
                          GetSetting("Flash", "StartFile"));
}

TShockwaveFlash* PreviewFlash() {
  return ThePreview().flash.get();
}

void FreePreview() {
  // The control goes before the window it was created on, so it never outlives its host window.
  ThePreview().flash.reset();
  ThePreview().window.reset();
}

}  // namespace stub
