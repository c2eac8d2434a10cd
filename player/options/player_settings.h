// What the player runs with, parsed once at start-up from its option string.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/options/display_mode.h"
#include "player/options/file_list.h"
#include "player/options/option_number.h"
#include "player/options/option_switches.h"
#include "player/options/playback_size.h"
#include "player/runtime/open_flags.h"

namespace vx {

// Display-buffer creation flags and per-frame copy flags.
constexpr uint32_t kBufferChangeDisplayMode = 0x800000;
constexpr uint32_t kPlayerCopyShowAlpha = 0x100800;

constexpr int32_t kCentred = -3000;
constexpr int32_t kPreviewSoundTrack = -1;  // matches no track: the preview is silent
constexpr uint32_t kPreviewStartDelayMs = 500;
constexpr uint32_t kSaverDisabledControls = 15;
constexpr uint32_t kDibSectionStyle = 2;
constexpr uint32_t kBareWindowStyle = 2;

enum class OptionOutcome { kPlay, kHelp, kExit, kNoSettings };

struct OptionInputs {
  std::string module_name;   // the executable's own file name
  std::string resource;      // string resource 16
  std::string command_line;  // program name first
  std::string quick_play;    // win.ini VexaQuickPlay
  PixelSize screen;          // the system's current screen size
};

struct PlayerSettings {
  OptionOutcome outcome = OptionOutcome::kPlay;
  std::string help_reason;  // why the help text shows

  std::map<char, SwitchValue> switches;  // as read, by upper-case letter
  std::vector<MovieName> files;

  int32_t loop_count = 1;  // 0: endless
  bool rate_override = false;
  Fraction frame_rate;  // 0/0 for as fast as possible
  bool fast_mode = false;
  bool has_sound_track = false;
  int32_t sound_track = 0;
  int32_t read_speed = 0;
  int32_t read_buffer = 0;
  uint32_t disabled_controls = 0;
  uint32_t window_style = 0;
  bool topmost = false;
  bool waveout = false;
  bool summary = false;
  bool statistics = false;
  bool keep_playing = false;
  bool black_fill = false;
  bool hide_cursor = false;
  int32_t x = kCentred;
  int32_t y = kCentred;
  Fraction width_request{0, 1};
  Fraction height_request{0, 1};
  std::optional<DisplayMode> display_mode;
  PixelSize screen;  // for centring and /w-1: the /D resolution when there is one
  uint32_t scaling_mode = 0;
  bool grayscale = false;
  bool show_alpha = false;
  uint32_t blit_style = 0;
  int32_t parent_window = 0;
  uint32_t open_flags = 0;
  uint32_t buffer_flags = 0;
  uint32_t copy_flags = 0;
  uint32_t saver_mode = 0;  // above 3: the preview window handle
  uint32_t start_delay_ms = 0;
};

PlayerSettings ParsePlayerOptions(const OptionInputs& inputs);

}  // namespace vx
