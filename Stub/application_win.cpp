#include "Stub/application_win.h"

namespace stub {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::Run() {
  if (ShowMainForm && MainWindow != nullptr && !terminated_) {
    ShowWindow(MainWindow, SW_SHOW);
    UpdateWindow(MainWindow);
  }
  // The flag is tested before every wait: a nested message pump (RunAndWait) may have taken the
  // quit message that Terminate posted.
  MSG message;
  while (!terminated_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated_ = true;
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void TApplication::ShowException(const std::exception& error) const {
  ShowError(error.what());
}

void TApplication::ShowError(const std::string& text) const {
  MessageBoxA(MainWindow, text.c_str(), Title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace stub
