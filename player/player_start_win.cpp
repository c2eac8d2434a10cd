// Start-up, the window, the message loop and the way out.
#include <windows.h>
// After windows.h, which they need.
#include <mmsystem.h>

#include <string>

#include "player/options/help_text.h"
#include "player/options/option_source.h"
#include "player/player_win.h"
#include "player/sound/sound_win.h"

namespace vx {
namespace {

// The profile section from which ReadOptionInputs takes the quick-play value with
// GetProfileStringA. An empty string is the default when the key is absent.
constexpr char kQuickPlaySection[] = "Torvan Video Tools";

// Collects every raw input the option parser works from: the executable path, string resource 16
// of this module, the whole command line, the quick-play profile value and the primary screen
// size. Each buffer is zeroed and sized one past its limit, so a truncated read still ends in a
// terminator.
OptionInputs ReadOptionInputs(HINSTANCE instance) {
  OptionInputs inputs;
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, sizeof module);
  inputs.module_name = module;
  char resource[kResourceTextLimit + 1] = {};
  LoadStringA(instance, 16, resource, sizeof resource);
  inputs.resource = resource;
  inputs.command_line = GetCommandLineA();
  char quick_play[kQuickPlayLimit + 1] = {};
  GetProfileStringA(kQuickPlaySection, "VexaQuickPlay", "", quick_play, sizeof quick_play);
  inputs.quick_play = quick_play;
  inputs.screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return inputs;
}

// Takes the cursor from this module's resources when hide_cursor is set and uses the standard
// arrow otherwise. The result reports whether RegisterClassA succeeded, but RunPlayer ignores it,
// so a failure only shows up when the window cannot be created.
bool RegisterWindowClass(const Player& p) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = PlayerWindowProcedure;
  window_class.hInstance = p.instance;
  window_class.hIcon = LoadIconA(p.instance, MAKEINTRESOURCEA(kIconResource));
  window_class.hCursor = p.settings.hide_cursor
                             ? LoadCursorA(p.instance, MAKEINTRESOURCEA(kHiddenCursorResource))
                             : LoadCursorA(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassA(&window_class) != 0;
}

bool IsPreview(const PlayerSettings& s) {
  // Saver modes above kSaverConfigure are previews, drawn as a child of the window given in
  // parent_window.
  return s.saver_mode > kSaverConfigure;
}

// A preview gets a plain child window that fills the parent's client area, with no extended style,
// so topmost has no effect there. Any other window is a popup at the default position with a 32 by
// 32 initial size. It gets a caption only when window_style is 0, and a modal frame unless the
// style is kBareWindowStyle.
HWND CreatePlayerWindow(const Player& p) {
  const PlayerSettings& s = p.settings;
  const bool preview = IsPreview(s);
  DWORD style = WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
  style |= preview ? WS_CHILD : WS_POPUP;
  if (s.window_style == 0 && !preview) style |= WS_CAPTION;
  DWORD extended = 0;
  if (s.window_style != kBareWindowStyle && !preview) extended |= WS_EX_DLGMODALFRAME;
  if (s.topmost) extended |= WS_EX_TOPMOST;
  HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(s.parent_window));
  if (preview) {
    RECT client{};
    GetClientRect(parent, &client);
    return CreateWindowExA(0, kWindowClass, kPlayerTitle, WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                           client.right, client.bottom, parent, nullptr, p.instance, nullptr);
  }
  return CreateWindowExA(extended, kWindowClass, kPlayerTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                         32, 32, parent, nullptr, p.instance, nullptr);
}

void StartWorkers() {
  StartDecodeWorker(0);
  // A second decode worker is started only on a machine with more than one processor.
  if (ProcessorCount() > 1) StartDecodeWorker(1);
}

// Drains every waiting message before each IdlePass, so input and painting are never held up
// behind idle work. The loop ends on WM_QUIT, which the window procedure posts from WM_DESTROY.
void RunMessageLoop() {
  MSG message;
  for (;;) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    IdlePass();
  }
}

// Undoes start-up only where RunPlayer recorded a step: the fine timer, then the
// screensaver-running state. The summary snapshot is taken before CloseAll, while p.movie is still
// set. The summary box appears only when summary is requested and no failure set exit_code.
// GdiFlush first sends any batched drawing.
void Quit() {
  Player& p = ThePlayer();
  if (p.fine_timer) EndFineTimer();
  if (p.saver_running) SystemParametersInfoA(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
  if (!p.summary_taken && p.movie) TakeSummarySnapshot();
  CloseAll();
  if (p.settings.summary && p.exit_code == 0) {
    GdiFlush();
    Sleep(10);
    ShowSummaryBox();
  }
}

}  // namespace

Player& ThePlayer() {
  // A function-local static, built on the first call. It is the single Player that every file of
  // the program shares.
  static Player player;
  return player;
}

// Extends the 32-bit timeGetTime count, which wraps after 2^32 ms, to 64 bits. Whenever a reading
// is lower than the previous one, 2^32 is added to the high part. Example: a last reading of
// 0xFFFFFFF0 followed by 0x10 returns 4294967296 + 16. This works only if the function is called
// at least once per wrap.
uint64_t NowMs() {
  static uint64_t high = 0;
  static DWORD last = 0;
  const DWORD now = timeGetTime();
  if (now < last) high += uint64_t(1) << 32;
  last = now;
  return high + now;
}

// exit_code 1 makes Quit skip the summary box and becomes RunPlayer's result. The window is hidden
// before the box appears. The destroying flag keeps DestroyWindow from running twice. The
// resulting WM_DESTROY posts WM_QUIT, which ends RunMessageLoop.
void FailWithBox(const char* text, const char* caption) {
  Player& p = ThePlayer();
  p.exit_code = 1;
  if (p.window) ShowWindow(p.window, SW_HIDE);
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
  if (p.window && !p.destroying) {
    p.destroying = true;
    DestroyWindow(p.window);
  }
}

// The decode workers start before the options are parsed, so every early return stops them again.
// The screensaver-running state and the fine timer are set only when the first movie starts, and
// each is flagged so that Quit undoes just those steps. After the loop, the sound output is
// removed and the workers are stopped.
int RunPlayer(HINSTANCE instance) {
  Player& p = ThePlayer();
  p.instance = instance;
  p.start_ms = NowMs();
  StartWorkers();
  p.settings = ParsePlayerOptions(ReadOptionInputs(instance));
  const PlayerSettings& s = p.settings;
  switch (s.outcome) {
    case OptionOutcome::kNoSettings:
      MessageBoxA(nullptr, kNoSettingsText, kNoSettingsCaption, MB_OK | MB_ICONINFORMATION);
      StopDecodeWorkers();
      return 0;
    case OptionOutcome::kExit:
      StopDecodeWorkers();
      return 0;
    default:
      break;
  }
  RegisterWindowClass(p);
  if (s.outcome == OptionOutcome::kHelp) {
    MessageBoxA(nullptr, HelpText().c_str(), kHelpCaption, MB_OK | MB_ICONINFORMATION);
    StopDecodeWorkers();
    return 0;
  }
  p.window = CreatePlayerWindow(p);
  if (!p.window) {
    MessageBoxA(nullptr, "Error creating window.", "Windows", MB_OK | MB_ICONERROR);
    StopDecodeWorkers();
    return 1;
  }
  // The waveout setting selects waveOut output, and DirectSound is used otherwise.
  InstallSoundOutput(s.waveout ? InstallWaveOutSound : InstallDirectSound);
  p.flow = std::make_unique<PlaybackFlow>(s.files, s.loop_count);
  p.statistics = s.statistics;
  if (p.statistics) MeasureStatisticsLine();
  if (StartNextMovie()) {
    if (s.saver_mode == kSaverRunS) {
      SystemParametersInfoA(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0);
      p.saver_running = true;
    }
    BeginFineTimer();
    p.fine_timer = true;
  }
  RunMessageLoop();
  Quit();
  InstallSoundOutput(nullptr);
  StopDecodeWorkers();
  return p.exit_code;
}

}  // namespace vx
