// The main window of the screensaver: hosts the Flash control and carries the behaviour of the
// modes (full screen until the mouse moves or a key is pressed, the configure window sized to
// the settings movie at the cursor, the preview, the empty password form). Windows only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "Stub/flash_control_win.h"

namespace stub {

class TFormStub {
 public:
  // Creates the window at its design bounds and runs FormCreate.
  TFormStub();
  // Runs FormDestroy and destroys the window.
  ~TFormStub();
  TFormStub(const TFormStub&) = delete;
  TFormStub& operator=(const TFormStub&) = delete;

  HWND Handle() const { return window_; }
  TShockwaveFlash* FlashControl() const { return flash_.get(); }

  void ToggleFullScreen();

  // The window's messages.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  void FormCreate();
  void SetUpMode();
  void FormDestroy();
  void FormResize();
  void FormKeyDown(WPARAM key);
  void FormKeyUp(WPARAM key);
  void FormKeyPress(WPARAM key);

  void CreateFlashControl();
  void SetupRunWindow();
  void SetupConfigureWindow();
  void StartMovie();
  void LoadMovie();
  void CheckMouseMoved();
  void OpenExitUrl();
  void FlashHandleFSCommand(const std::string& command, const std::string& args);

  LRESULT WMGetMinMaxInfo(WPARAM wparam, LPARAM lparam);
  LRESULT WMSyscommand(WPARAM wparam, LPARAM lparam);

  // The popup menu's handlers. The menu is assigned to no window, so only code reaches them.
  void MenuPopup() {}
  void MenuPlayClick() {}
  void MenuStopClick() {}
  void MenuForwardClick() {}
  void MenuBackClick() {}
  void MenuRewindClick() {}
  void MenuFullScreenClick() { ToggleFullScreen(); }
  void MenuHomepageClick();
  void MenuContactClick();
  void MenuExitClick() {}

  HWND window_ = nullptr;
  RECT saved_bounds_{};
  bool exit_timer_ = false;
  LONG last_mouse_x_ = 0;
  LONG last_mouse_y_ = 0;
  std::unique_ptr<TShockwaveFlash> flash_;
  bool is_full_screen_ = false;
  // The form's key handler; run mode replaces it by one that ends the program.
  std::function<void(WPARAM)> on_key_down_;
};

// The main form while it exists; null before it is made and after it is gone.
TFormStub* FormStub();

}  // namespace stub
