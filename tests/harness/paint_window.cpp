// Harness probe: shows a borderless window filled with one known colour at a known
// place, then waits for a key press (sent by the test through the X server).
// Exit codes: 0 after a key, 3 when no key came within the time limit.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr COLORREF kFill = RGB(0x12, 0xA4, 0x56);
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpMs = 60000;
int g_exit_code = 3;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(kFill);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      std::printf("painted\n");
      std::fflush(stdout);
      return 0;
    }
    case WM_KEYDOWN:
      g_exit_code = 0;
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(g_exit_code);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = "VxHarnessPaint";
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  if (!RegisterClassA(&window_class)) return 2;
  HWND window = CreateWindowExA(WS_EX_TOPMOST, window_class.lpszClassName, "harness", WS_POPUP,
                                100, 100, 200, 150, nullptr, nullptr, instance, nullptr);
  if (!window) return 2;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);
  SetTimer(window, kGiveUpTimer, kGiveUpMs, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return int(message.wParam);
}
