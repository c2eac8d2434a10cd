// The live statistics line, the summary box and the new-version question.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include <string>

#include "player/app/closing_image.h"
#include "player/app/playback_texts.h"
#include "player/app/version_check.h"
#include "player/player_win.h"

namespace vx {
namespace {

// The profile section and key under which the date of the last version check is kept.
constexpr char kVersionSection[] = "Torvan Video Tools";
constexpr char kVersionKey[] = "LastVersionCheckDate";
constexpr char kUpdaterName[] = "torvanvideo.exe";
constexpr COLORREF kYellow = RGB(255, 255, 0);

HFONT LineFont() {
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Returns the executable's folder with its trailing separator, so a file name can be appended
// directly. The result is empty when the path holds no separator.
std::string OwnFolder() {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string folder = module;
  const size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

CalendarDate Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

// Looks IsWow64Process up at run time instead of linking to it. The result is true only when the
// function exists, the call succeeds and it reports a 32-bit process running on 64-bit Windows.
bool RunsOn64BitWindows() {
  using IsWow64 = BOOL(WINAPI*)(HANDLE, BOOL*);
  auto is_wow64 = reinterpret_cast<IsWow64>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

// Measures the sample statistics text in the default GUI font, leaving out its terminator. The
// width gets 8 extra pixels and the height is the font's full cell height. The previous font is
// put back before the DC is released.
void MeasureStatisticsLine() {
  Player& p = ThePlayer();
  HDC dc = GetDC(p.window);
  HGDIOBJ old = SelectObject(dc, LineFont());
  SIZE extent{};
  GetTextExtentPoint32A(dc, kStatisticsSample, int(sizeof kStatisticsSample - 1), &extent);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(p.window, dc);
  p.line_width = extent.cx + 8;
  p.line_height = metrics.tmHeight;
}

// Draws the line centred in yellow on black in a band across the top of the client area,
// line_height tall. ETO_OPAQUE fills the whole band, so a shorter line clears what a longer one
// left behind. line_height must have been set by MeasureStatisticsLine beforehand.
void DrawStatisticsLine() {
  Player& p = ThePlayer();
  if (!p.movie) return;
  FrameStats stats;
  GetFrameStats(p.movie, &stats);
  const std::string line = StatisticsLine(stats);
  RECT client{};
  GetClientRect(p.window, &client);
  RECT band{0, 0, client.right, p.line_height};
  HDC dc = GetDC(p.window);
  HGDIOBJ old = SelectObject(dc, LineFont());
  SetTextColor(dc, kYellow);
  SetBkColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  ExtTextOutA(dc, client.right / 2, 0, ETO_OPAQUE, &band, line.c_str(), UINT(line.size()), nullptr);
  SelectObject(dc, old);
  ReleaseDC(p.window, dc);
}

// Copies the summary while a movie is open. The style name is empty when there is no display
// buffer. summary_taken stops Quit from taking a second snapshot.
void TakeSummarySnapshot() {
  Player& p = ThePlayer();
  if (!p.movie) return;
  GetPlaybackSummary(p.movie, &p.summary);
  p.summary_style = p.buffer ? DisplayBufferStyleName(p.buffer) : "";
  p.summary_taken = true;
}

void ShowSummaryBox() {
  const Player& p = ThePlayer();
  // Nothing is shown when no snapshot was taken or when not a single frame was played.
  if (!p.summary_taken || p.summary.frames_played == 0) return;
  const ScreenMode screen = DisplayScreenMode();
  const SummaryContext context{p.summary_style, uint32_t(screen.width), uint32_t(screen.height),
                               uint32_t(screen.bits_per_pixel)};
  MessageBoxA(nullptr, SummaryText(p.summary, context).c_str(), kSummaryCaption,
              MB_OK | MB_ICONINFORMATION);
}

// Runs only outside every screensaver mode and only when the updater program sits next to the
// executable. The stored date defaults to the build date.
bool RunVersionCheck() {
  Player& p = ThePlayer();
  if (p.settings.saver_mode != 0) return false;
  if (GetFileAttributesA((OwnFolder() + kUpdaterName).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  char stored[32] = {};
  GetProfileStringA(kVersionSection, kVersionKey, kBuildDate, stored, sizeof stored);
  const CalendarDate today = Today();
  if (!VersionCheckDue(today, stored)) return false;
  const std::string date = DateText(today);
  // The date is stored before asking, so even a "No" counts as this check for VersionCheckDue.
  WriteProfileStringA(kVersionSection, kVersionKey, date.c_str());
  if (MessageBoxA(p.window, kVersionCheckQuestion, kVersionCheckCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  std::string page = kVersionCheckPage;
  if (RunsOn64BitWindows()) page += "win64&";
  page += std::string("version=") + kPlayerVersion;
  ShellExecuteA(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Sleep(250);
  WriteProfileStringA(kVersionSection, kVersionKey, date.c_str());
  // destroying is set before DestroyWindow, so FailWithBox will not try to destroy the window a
  // second time. WM_DESTROY then ends the message loop.
  p.destroying = true;
  DestroyWindow(p.window);
  return true;
}

}  // namespace vx
