// Reads and answers the screensaver's message boxes for the Windows tests.
//   box_helper CAPTION BUTTON [SECONDS]
// waits for a message box with that caption, prints its text, presses the button (ok, yes or
// no) and exits 0; exits 1 when no such box came.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: box_helper CAPTION ok|yes|no [SECONDS]\n");
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  for (int tick = 0; tick < seconds * 10; ++tick) {
    HWND box = FindWindowA("#32770", argv[1]);
    if (box != nullptr) {
      std::string text;
      EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
      std::printf("%s\n", text.c_str());
      std::fflush(stdout);
      HWND button = GetDlgItem(box, ButtonId(argv[2]));
      if (button == nullptr) return 1;
      SendMessageA(button, BM_CLICK, 0, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "no message box captioned %s\n", argv[1]);
  return 1;
}
