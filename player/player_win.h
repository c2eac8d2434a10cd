// The player program on Windows: its one window, the movie it plays and the state that the
// window procedure and the idle loop share. Everything runs on the user-interface thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "player/app/idle_sleep.h"
#include "player/app/playback_flow.h"
#include "player/display/display_buffer.h"
#include "player/options/player_settings.h"
#include "player/options/screensaver_argument.h"
#include "player/runtime/movie.h"

namespace vx {

inline constexpr char kWindowClass[] = "VexaWin";
inline constexpr char kPlayerTitle[] = "Vexa Video Player";
inline constexpr char kErrorCaption[] = "Vexa Error";
inline constexpr int kIconResource = 101;
inline constexpr int kHiddenCursorResource = 101;

struct Player {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  PlayerSettings settings;
  std::unique_ptr<PlaybackFlow> flow;
  int exit_code = 0;
  uint64_t start_ms = 0;

  // The movie and where it is drawn.
  Movie* movie = nullptr;
  FileHandle container = kNoFile;  // for ":" and "|" names
  DisplayBuffer* buffer = nullptr;
  uint32_t buffer_flags = 0;  // as created, to know when it can be reused
  uint32_t buffer_width = 0, buffer_height = 0;
  int32_t area_x = 0, area_y = 0;  // in client coordinates
  uint32_t area_width = 0, area_height = 0;
  int32_t image_x = 0, image_y = 0;  // where the picture sits inside the buffer
  bool window_placed = false;        // a later movie keeps the window's top-left
  RECT window_rect{};

  // Playback state.
  bool user_paused = false;
  bool active = true;
  bool first_frame_shown = false;
  bool full_copy = false;
  bool destroying = false;
  bool fine_timer = false;
  bool saver_running = false;
  IdleSleep sleep;

  // Screensaver.
  bool checking_password = false;
  bool password_accepted = false;
  int mouse_moves = 0;
  POINT last_mouse{};

  // Statistics line.
  bool statistics = false;
  int line_width = 0, line_height = 0;

  // The summary snapshot.
  bool summary_taken = false;
  PlaybackSummary summary{};
  std::string summary_style;
};

Player& ThePlayer();

// Milliseconds of the multimedia timer.
uint64_t NowMs();

// player_start_win.cpp
int RunPlayer(HINSTANCE instance);
void FailWithBox(const char* text, const char* caption);

// player_movie_win.cpp
bool StartNextMovie();
void IdlePass();
void EndMovie();
void CloseAll();
// Scaling modes 2, 5 and 6 leave every second line for the window to paint black.
bool Interlaced(const Movie* movie);

// player_window_win.cpp
LRESULT CALLBACK PlayerWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void RequestQuit();
bool InScreensaverMode();

// player_texts_win.cpp
void MeasureStatisticsLine();
void DrawStatisticsLine();
void TakeSummarySnapshot();
void ShowSummaryBox();
// True when the player is to quit now (the user chose to look for a new version).
bool RunVersionCheck();

}  // namespace vx
