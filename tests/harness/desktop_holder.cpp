// Keeps a test prefix's Wine desktop, and its explorer process, alive for as long as the
// prefix's display runs. Wine ends the desktop soon after the last program attached to it goes,
// and a fresh explorer, slow to start inside the emulated machine while other tests run, can
// miss the deadline of the program that asked for it, which then gets no window at all. Its
// window is never shown, so no screenshot sees it. Ends when the Wine server is stopped.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.lpszClassName = "VxDesktopHolder";
  if (!RegisterClassA(&window_class)) return 1;
  if (!CreateWindowA(window_class.lpszClassName, "Desktop holder", WS_OVERLAPPEDWINDOW, 0, 0, 64,
                     64, nullptr, nullptr, instance, nullptr)) {
    return 1;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
