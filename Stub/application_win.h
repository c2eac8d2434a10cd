// The application object of the shell: its title, the main window, whether that window is shown
// when the message loop starts, and the loop itself. Windows only.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace stub {

class TApplication {
 public:
  // The message loop, until Terminate. The main window is shown first when ShowMainForm is on.
  void Run();
  // Ends the loop after the current message.
  void Terminate();
  // Handles the pending messages and returns at once; a quit message ends the loop for good.
  void ProcessMessages();
  // The standard error box: the text with the application title, exclamation icon, OK.
  void ShowException(const std::exception& error) const;
  void ShowError(const std::string& text) const;

  bool Terminated() const { return terminated_; }
  bool ShowMainForm = true;
  std::string Title = "Flarebox";
  HWND MainWindow = nullptr;

 private:
  bool terminated_ = false;
};

TApplication& Application();

// Runs `body` and shows what it throws in the standard error box. For every place where control
// comes back from the system (window procedures, timers, COM callbacks): an exception must not
// cross into system code.
template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  } catch (...) {
    Application().ShowError("Unexpected error");
  }
}

// Hands a message to the window procedure of the object behind a window, guarded; without an
// object (during creation or after it went) the default handling takes it.
template <typename Target>
LRESULT GuardedWindowProc(Target* target, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                          WNDPROC fallback) {
  if (target == nullptr) return fallback(window, message, wparam, lparam);
  LRESULT result = 0;
  Guarded([&] { result = target->WindowProc(message, wparam, lparam); });
  return result;
}

}  // namespace stub
