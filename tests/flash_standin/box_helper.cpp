// Reads and answers the screensaver's message boxes for the Windows tests.
//   box_helper CAPTION BUTTON [SECONDS]
// waits for a message box with that caption, prints its text, presses the button (ok, yes or
// no) and exits 0; exits 1 when no such box came. With BUTTON "size" it waits for a top-level
// window of any kind with that caption and prints its outer size as WIDTHxHEIGHT (the X window
// that xdotool sees holds only the client area when no window manager draws the frame). With
// BUTTON "activate" it waits for a top-level window with that caption and makes it the
// foreground window, as a user switching to it would (X focus changes made by xdotool do not
// move Wine's focus when no window manager runs); exits 0 once it is the foreground window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM text) {
  char class_name[32];
  GetClassNameA(child, class_name, sizeof class_name);
  if (lstrcmpiA(class_name, "Static") == 0) {
    char buffer[1024];
    GetWindowTextA(child, buffer, sizeof buffer);
    if (buffer[0] != 0) *reinterpret_cast<std::string*>(text) += buffer;
  }
  return TRUE;
}

int ButtonId(const char* name) {
  if (lstrcmpiA(name, "yes") == 0) return IDYES;
  if (lstrcmpiA(name, "no") == 0) return IDNO;
  return IDOK;
}

// Waits for a top-level window with the caption and prints its outer size.
int PrintWindowSize(const char* caption, int seconds) {
  for (int tick = 0; tick < seconds * 10; ++tick) {
    if (HWND window = FindWindowA(nullptr, caption)) {
      RECT rect;
      GetWindowRect(window, &rect);
      std::printf("%ldx%ld\n", rect.right - rect.left, rect.bottom - rect.top);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "no window captioned %s\n", caption);
  return 1;
}

// Waits for a top-level window with the caption and brings it to the foreground.
int ActivateWindow(const char* caption, int seconds) {
  for (int tick = 0; tick < seconds * 10; ++tick) {
    if (HWND window = FindWindowA(nullptr, caption)) {
      SetForegroundWindow(window);
      if (GetForegroundWindow() == window) return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "no window captioned %s became the foreground window\n", caption);
  return 1;
}

// Waits for a message box with the caption, prints its text and presses the button.
int AnswerBox(const char* caption, const char* button_name, int seconds) {
  for (int tick = 0; tick < seconds * 10; ++tick) {
    HWND box = FindWindowA("#32770", caption);
    if (box != nullptr) {
      std::string text;
      EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
      std::printf("%s\n", text.c_str());
      std::fflush(stdout);
      HWND button = GetDlgItem(box, ButtonId(button_name));
      if (button == nullptr) return 1;
      SendMessageA(button, BM_CLICK, 0, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "no message box captioned %s\n", caption);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: box_helper CAPTION ok|yes|no|size|activate [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  if (lstrcmpiA(argv[2], "size") == 0) return PrintWindowSize(argv[1], seconds);
  if (lstrcmpiA(argv[2], "activate") == 0) return ActivateWindow(argv[1], seconds);
  return AnswerBox(argv[1], argv[2], seconds);
}
