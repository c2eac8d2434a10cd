// Plays the preview pane of the display settings for the Windows tests: makes a window, starts
//   SCREENSAVER /p HANDLE
// checks that the preview window covers it from (0,0) with its outer size, then destroys the
// window (after HOLD seconds, when given, so the movie can run its commands; with RELEASE, as
// soon as that file exists, within HOLD seconds) and expects the screensaver to have lived
// until then and to end by itself, whose exit code it prints. Exits 0 when all of that held.
// CLASS is the preview window's class (the shell's by default) and SIZE the pane's client
// size (152x112 by default); the pane's top-left is at (100,100) on the screen.
//   preview_host SCREENSAVER.scr [HOLD [CLASS SIZE [RELEASE]]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Keeps the pane alive for `milliseconds`, or until the file `release` (when given) exists.
void PumpMessages(DWORD milliseconds, const char* release) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (release != nullptr && GetFileAttributesA(release) != INVALID_FILE_ATTRIBUTES) return;
    Sleep(50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const DWORD hold = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) * 1000 : 0;
  const char* preview_class = argc > 3 ? argv[3] : "TScrnSvrPreviewWindow";
  long width = 152, height = 112;
  if (argc > 4 && std::sscanf(argv[4], "%ldx%ld", &width, &height) != 2) return 2;
  const char* release = argc > 5 ? argv[5] : nullptr;
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "PreviewPane";
  RegisterClassA(&window_class);
  HWND pane = CreateWindowExA(0, "PreviewPane", "pane", WS_POPUP | WS_VISIBLE, 100, 100, width,
                              height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  std::string command =
      std::string("\"") + argv[1] + "\" /p " + std::to_string(reinterpret_cast<intptr_t>(pane));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 1;
  }
  HWND preview = nullptr;
  // Minutes, not seconds: a screensaver starts slowly inside the emulated machine.
  for (int tick = 0; tick < 1800 && preview == nullptr; ++tick) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    preview = FindWindowExA(pane, nullptr, preview_class, nullptr);
    Sleep(100);
  }
  int failures = 0;
  if (preview == nullptr) {
    std::fprintf(stderr, "no preview window inside the pane\n");
    ++failures;
  } else {
    RECT rect;
    GetWindowRect(preview, &rect);
    POINT origin = {rect.left, rect.top};
    ScreenToClient(pane, &origin);
    std::printf("preview at %ld,%ld size %ldx%ld\n", origin.x, origin.y, rect.right - rect.left,
                rect.bottom - rect.top);
    if (origin.x != 0 || origin.y != 0 || rect.right - rect.left != width ||
        rect.bottom - rect.top != height) {
      ++failures;
    }
  }
  std::fflush(stdout);
  PumpMessages(hold, release);
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
    std::fprintf(stderr, "the screensaver ended before its pane\n");
    ++failures;
  }
  DestroyWindow(pane);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the screensaver did not end with its pane\n");
    TerminateProcess(process.hProcess, 1);
    ++failures;
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("screensaver exit code %lu\n", code);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return failures == 0 ? 0 : 1;
}
