// Test program: shows a known 64 x 48 picture through a display buffer of the given
// style, the way the player does (lock, frame copy, unlock, blit), and reports where it
// is so that a test script can read the screen. The picture: left half red
// (Y 81, Cr 240, Cb 90), top-right white (Y 235), bottom-right black (Y 16).
//   display_probe STYLE [--stretch W H] [--mode W H DEPTH[,DEPTH...]]
//                 [--redraw [--regain FILE]] --until FILE [--report FILE]
// Prints "ready ..." once drawn, or "error: MESSAGE" and exits 1 when the buffer cannot
// be created; ends when the --until file exists (or after a minute) and prints the
// screen then. With --redraw it draws again every 100 ms, as a playing movie would, and
// reports "lost" when the buffer can no longer be drawn (its surfaces were lost) and
// "regained" when it can again; once the --regain file exists, a window that lost the
// focus takes it back (restored, brought to the front), as the user's return to it would.
// The lines also go to the --report file (a program started inside a virtual desktop has
// no standard output of its own).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/codec/pixel_format.h"
#include "player/display/display_buffer.h"
#include "player/runtime/frame_copy.h"

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;
constexpr UINT_PTR kPollTimer = 1;
constexpr int kGiveUpPolls = 600;

struct Probe {
  vx::DisplayBuffer* buffer = nullptr;
  HWND window = nullptr;
  std::string until_file;
  std::string report_file;
  int polls = 0;
  bool redraw = false;
  std::string regain_file;
  bool lost = false;
  int ready_width = 0;
  std::vector<uint8_t> planes[3];
  vx::FrameBufferSet frames;
  vx::FrameCopySource source;
};
Probe g_probe;

void FillPicture(Probe& probe) {
  const uint32_t chroma_width = kWidth / 2, chroma_height = kHeight / 2;
  probe.planes[0].resize(kWidth * kHeight);
  probe.planes[1].resize(chroma_width * chroma_height);
  probe.planes[2].resize(chroma_width * chroma_height);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      probe.planes[0][y * kWidth + x] = x < kWidth / 2 ? 81 : (y < kHeight / 2 ? 235 : 16);
    }
  }
  for (uint32_t y = 0; y < chroma_height; ++y) {
    for (uint32_t x = 0; x < chroma_width; ++x) {
      const bool red = x < chroma_width / 2;
      probe.planes[1][y * chroma_width + x] = red ? 240 : 128;  // Cr
      probe.planes[2][y * chroma_width + x] = red ? 90 : 128;   // Cb
    }
  }
  probe.frames.picture_count = 1;
  probe.frames.luma_width = kWidth;
  probe.frames.luma_height = kHeight;
  probe.frames.chroma_width = chroma_width;
  probe.frames.chroma_height = chroma_height;
  for (int p = 0; p < 3; ++p) {
    vx::PlaneSlot& slot = probe.frames.pictures[0].planes[p];
    slot.wanted = 1;
    slot.samples = probe.planes[p].data();
    slot.pitch = static_cast<int32_t>(p == 0 ? kWidth : chroma_width);
  }
  probe.source.frames = &probe.frames;
  probe.source.frame_width = kWidth;
  probe.source.frame_height = kHeight;
}

// Each line is appended and the file closed again, so that a reader sees it at once.
void Report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
  if (g_probe.report_file.empty()) return;
  if (FILE* out = std::fopen(g_probe.report_file.c_str(), "a")) {
    std::fprintf(out, "%s\n", line);
    std::fclose(out);
  }
}

// False when the buffer could not be locked.
bool Draw(Probe& probe) {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  if (!vx::LockDisplayBuffer(probe.buffer, &pixels, &pitch)) return false;
  const vx::CopyDestination destination = {pixels, pitch, static_cast<int>(kHeight)};
  vx::CopyFrameToBuffer(probe.source, destination, {0, 0, int(kWidth), int(kHeight)},
                        vx::DisplayBufferPixelFormat(probe.buffer) | vx::kCopyWhole);
  vx::UnlockDisplayBuffer(probe.buffer);
  if (vx::DisplayBufferNeedsBlit(probe.buffer)) vx::BlitDisplayBuffer(probe.buffer, nullptr, 0);
  return true;
}

bool FileExists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TakeFocusBack(Probe& probe) {
  if (GetForegroundWindow() == probe.window || !FileExists(probe.regain_file)) return;
  ShowWindow(probe.window, SW_RESTORE);
  SetForegroundWindow(probe.window);
}

// The buffer counts as lost while it cannot be locked or while the screen is not in the mode
// it was drawn in: a DirectDraw style that took the screen exclusively loses its surfaces
// when another program takes the focus (the screen goes back to its own mode then), but only
// the primary surface refuses its lock.
void Redraw(Probe& probe) {
  const bool drawn = Draw(probe) && GetSystemMetrics(SM_CXSCREEN) == probe.ready_width;
  if (drawn == !probe.lost) return;
  probe.lost = !drawn;
  Report(probe.lost ? "lost" : "regained");
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      if (g_probe.buffer) Draw(g_probe);
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (g_probe.buffer) vx::SetDisplayPosition(g_probe.buffer, 0, 0);
      break;
    case WM_TIMER:
      if (FileExists(g_probe.until_file) || ++g_probe.polls > kGiveUpPolls) {
        DestroyWindow(window);
      } else if (g_probe.redraw && g_probe.buffer) {
        TakeFocusBack(g_probe);
        Redraw(g_probe);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

std::vector<int> Depths(const char* list) {
  std::vector<int> depths;
  for (const char* at = list; *at;) {
    char* end = nullptr;
    const long depth = std::strtol(at, &end, 10);
    if (end == at) break;
    depths.push_back(static_cast<int>(depth));
    at = *end == ',' ? end + 1 : end;
  }
  return depths;
}

// Progress on the error stream, to tell where a run that prints nothing else stopped.
void Step(const char* what) {
  std::fprintf(stderr, "probe: %s\n", what);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: display_probe STYLE [--stretch W H] [--mode W H DEPTHS] "
                 "[--redraw [--regain FILE]] --until FILE\n");
    return 2;
  }
  uint32_t flags = static_cast<uint32_t>(std::atoi(argv[1]));
  uint32_t stretch_width = 0, stretch_height = 0;
  vx::DisplayModeRequest mode;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--stretch") && i + 2 < argc) {
      stretch_width = static_cast<uint32_t>(std::atoi(argv[i + 1]));
      stretch_height = static_cast<uint32_t>(std::atoi(argv[i + 2]));
      i += 2;
    } else if (!std::strcmp(argv[i], "--mode") && i + 3 < argc) {
      flags |= vx::kDisplayChangeMode;
      mode = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), Depths(argv[i + 3])};
      i += 3;
    } else if (!std::strcmp(argv[i], "--redraw")) {
      g_probe.redraw = true;
    } else if (!std::strcmp(argv[i], "--regain") && i + 1 < argc) {
      g_probe.regain_file = argv[++i];
    } else if (!std::strcmp(argv[i], "--until") && i + 1 < argc) {
      g_probe.until_file = argv[++i];
    } else if (!std::strcmp(argv[i], "--report") && i + 1 < argc) {
      g_probe.report_file = argv[++i];
    }
  }
  FillPicture(g_probe);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = "VxDisplayProbe";
  RegisterClassA(&window_class);
  g_probe.window =
      CreateWindowExA(WS_EX_TOPMOST, window_class.lpszClassName, "display probe", WS_POPUP, 0, 0,
                      kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!g_probe.window) return 2;
  Step("window created");

  vx::DisplayBuffer* buffer =
      vx::CreateDisplayBuffer(g_probe.window, kWidth, kHeight, flags, &mode);
  Step("buffer created or refused");
  char line[256];
  if (!buffer) {
    std::snprintf(line, sizeof(line), "error: %s", vx::DisplayBufferErrorText());
    Report(line);
    DestroyWindow(g_probe.window);
    return 1;
  }
  if (stretch_width) vx::SetDisplayDestinationSize(buffer, stretch_width, stretch_height);
  uint32_t window_width = 0, window_height = 0;
  vx::GetDisplayWindowSize(buffer, &window_width, &window_height);
  int32_t x = 100, y = 100;
  vx::AdjustDisplayPosition(buffer, &x, &y);
  g_probe.buffer = buffer;
  SetWindowPos(g_probe.window, HWND_TOPMOST, x, y, int(window_width), int(window_height),
               SWP_SHOWWINDOW);
  SetForegroundWindow(g_probe.window);
  vx::SetDisplayPosition(buffer, 0, 0);
  vx::ClearDisplayBuffer(buffer);
  Step("cleared");
  UpdateWindow(g_probe.window);
  Draw(g_probe);
  Step("drawn");

  POINT origin = {0, 0};
  ClientToScreen(g_probe.window, &origin);
  uint32_t width = 0, height = 0;
  vx::GetDisplayDestinationSize(buffer, &width, &height);
  const vx::ScreenMode screen = vx::DisplayScreenMode();
  g_probe.ready_width = GetSystemMetrics(SM_CXSCREEN);
  std::printf("ready style=\"%s\" format=%u area=%ld,%ld,%u,%u screen=%dx%dx%d\n",
              vx::DisplayBufferStyleName(buffer), vx::DisplayBufferPixelFormat(buffer), origin.x,
              origin.y, width, height, screen.width, screen.height, screen.bits_per_pixel);
  std::fflush(stdout);

  SetTimer(g_probe.window, kPollTimer, 100, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  g_probe.buffer = nullptr;
  vx::CloseDisplayBuffer(buffer);
  const vx::ScreenMode closed = vx::DisplayScreenMode();
  std::snprintf(line, sizeof(line), "closed screen=%dx%dx%d", closed.width, closed.height,
                closed.bits_per_pixel);
  Report(line);
  return 0;
}
