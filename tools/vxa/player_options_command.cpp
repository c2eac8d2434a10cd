// vxa options: runs the player's option parser on a command line and prints, as JSON,
// what the player would do with it.
#include <cstdio>
#include <string>

#include "player/options/help_text.h"
#include "player/options/player_settings.h"
#include "player/options/screensaver_argument.h"
#include "tools/vxa/json_text.h"
#include "tools/vxa/subcommands.h"

namespace vx {

namespace {

// Starts from defaults that the options read by ReadRequest may override. A non-empty error means
// the request is unusable.
struct ToolRequest {
  OptionInputs inputs{"vexaplay.exe", "", "", "", {1024, 768}};
  std::string error;
};

// Accepts only "WxH" with both sides from 1 to 1000000. The trailing %c catches extra text:
// "800x600" gives 2 conversions and is accepted, "800x600p" gives 3 and is rejected, and "800"
// gives 1 and is rejected.
bool ReadScreen(const std::string& text, PixelSize* screen) {
  long long width = 0;
  long long height = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lldx%lld%c", &width, &height, &tail) != 2) return false;
  if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000) return false;
  *screen = {width, height};
  return true;
}

// Reads name/value pairs until "--", then joins every later argument with single spaces into the
// command line. For ["--screen", "640x480", "--", "/s"], the screen becomes 640 × 480 and the
// command line "/s". An option with no value stops at once with an error.
ToolRequest ReadRequest(const Arguments& arguments) {
  ToolRequest request;
  size_t i = 0;
  for (; i < arguments.size() && arguments[i] != "--"; i += 2) {
    const std::string& name = arguments[i];
    if (i + 1 >= arguments.size()) {
      request.error = "'" + name + "' needs a value";
      return request;
    }
    const std::string& value = arguments[i + 1];
    if (name == "--module") {
      request.inputs.module_name = value;
    } else if (name == "--resource") {
      request.inputs.resource = value;
    } else if (name == "--winini") {
      request.inputs.quick_play = value;
    } else if (name == "--screen") {
      if (!ReadScreen(value, &request.inputs.screen)) request.error = "--screen wants WxH";
    } else {
      request.error = "unknown option '" + name + "'";
    }
    if (!request.error.empty()) return request;
  }
  // "--" is required even when no options precede it, so an empty argument list is an error.
  if (i >= arguments.size()) {
    request.error = "the command line goes after '--'";
    return request;
  }
  for (++i; i < arguments.size(); ++i) {
    if (!request.inputs.command_line.empty()) request.inputs.command_line += ' ';
    request.inputs.command_line += arguments[i];
  }
  return request;
}

std::string FractionJson(const Fraction& fraction) {
  return "[" + std::to_string(fraction.numerator) + ", " + std::to_string(fraction.denominator) +
         "]";
}

// Maps each form of a switch value to JSON. An invalid value keeps its raw text under "invalid",
// and a form outside the enum gives null.
std::string SwitchJson(const SwitchValue& value) {
  switch (value.form) {
    case SwitchValue::Form::kFlag:
      return "true";
    case SwitchValue::Form::kBare:
      return "\"bare\"";
    case SwitchValue::Form::kNumber:
      return std::to_string(value.number);
    case SwitchValue::Form::kFraction:
      return FractionJson(value.fraction);
    case SwitchValue::Form::kInvalid:
      return "{\"invalid\": " + JsonString(value.invalid) + "}";
  }
  return "null";
}

// Every letter of kSwitchLetters appears as a key, in that order, with null for switches that were
// not given.
std::string SwitchesJson(const PlayerSettings& settings) {
  std::string json = "{";
  for (const char* letter = kSwitchLetters; *letter != '\0'; ++letter) {
    const auto found = settings.switches.find(*letter);
    if (letter != kSwitchLetters) json += ", ";
    json += JsonString(std::string(1, *letter)) + ": ";
    json += found == settings.switches.end() ? "null" : SwitchJson(found->second);
  }
  return json + "}";
}

// kPlain and any unlisted form both come out as "plain".
const char* FormName(MovieName::Form form) {
  switch (form) {
    case MovieName::Form::kExe:
      return "exe";
    case MovieName::Form::kFileOffset:
      return "file_offset";
    case MovieName::Form::kPlain:
      break;
  }
  return "plain";
}

// For each file, "file" is null for the exe form and "offset" is null for the plain form.
std::string FilesJson(const PlayerSettings& settings) {
  std::string json = "[";
  for (const MovieName& movie : settings.files) {
    if (json.size() > 1) json += ", ";
    json += "{\"name\": " + JsonString(movie.name) + ", \"form\": \"" + FormName(movie.form) + "\"";
    json += ", \"file\": ";
    json += movie.form == MovieName::Form::kExe ? "null" : JsonString(movie.file);
    json += ", \"offset\": ";
    json += movie.form == MovieName::Form::kPlain ? "null" : std::to_string(movie.offset);
    json += ", \"title\": " + JsonString(movie.title) + "}";
  }
  return json + "]";
}

// kPlay and any unlisted outcome both come out as "play".
const char* OutcomeName(OptionOutcome outcome) {
  switch (outcome) {
    case OptionOutcome::kHelp:
      return "help";
    case OptionOutcome::kExit:
      return "exit";
    case OptionOutcome::kNoSettings:
      return "no_settings";
    case OptionOutcome::kPlay:
      break;
  }
  return "play";
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

// Null when no display mode was requested; otherwise width, height, depth code and the list of
// depths.
std::string ResolutionJson(const PlayerSettings& s) {
  if (!s.display_mode) return "null";
  std::string depths;
  for (int depth : s.display_mode->depths) {
    depths += (depths.empty() ? "" : ", ") + std::to_string(depth);
  }
  return "{\"width\": " + std::to_string(s.display_mode->width) +
         ", \"height\": " + std::to_string(s.display_mode->height) +
         ", \"depth_code\": " + std::to_string(s.display_mode->depth_code) + ", \"depths\": [" +
         depths + "]}";
}

std::string OptionalNumber(bool present, int64_t value) {
  return present ? std::to_string(value) : "null";
}

// A zero numerator means no request was given.
std::string OptionalFraction(const Fraction& fraction) {
  return fraction.numerator == 0 ? "null" : FractionJson(fraction);
}

// Continues the object that PrintJson opened, so every printf starts with ", ". A loop_count of 0
// is shown as endless. frame_rate appears only for a rate override outside fast mode. read_speed
// and read_buffer appear only when their open flags are set.
void PrintPlaySettings(const PlayerSettings& s) {
  std::printf(", \"loop_count\": %d, \"endless\": %s", s.loop_count,
              Bool(s.loop_count == 0).c_str());
  std::printf(", \"fast_mode\": %s, \"frame_rate\": %s", Bool(s.fast_mode).c_str(),
              s.rate_override && !s.fast_mode ? FractionJson(s.frame_rate).c_str() : "null");
  std::printf(", \"sound_track\": %s", OptionalNumber(s.has_sound_track, s.sound_track).c_str());
  std::printf(", \"read_speed\": %s, \"read_buffer\": %s",
              OptionalNumber(s.open_flags & kOpenSimulatedSpeed, s.read_speed).c_str(),
              OptionalNumber(s.open_flags & kOpenReadBufferSize, s.read_buffer).c_str());
  std::printf(", \"disabled_controls\": %u, \"window_style\": %u, \"topmost\": %s",
              s.disabled_controls, s.window_style, Bool(s.topmost).c_str());
  std::printf(", \"waveout\": %s, \"summary\": %s, \"statistics\": %s, \"keep_playing\": %s",
              Bool(s.waveout).c_str(), Bool(s.summary).c_str(), Bool(s.statistics).c_str(),
              Bool(s.keep_playing).c_str());
  std::printf(", \"black_fill\": %s, \"hide_cursor\": %s, \"x\": %d, \"y\": %d",
              Bool(s.black_fill).c_str(), Bool(s.hide_cursor).c_str(), s.x, s.y);
  std::printf(", \"width_request\": %s, \"height_request\": %s",
              OptionalFraction(s.width_request).c_str(),
              OptionalFraction(s.height_request).c_str());
  std::printf(", \"scaling_mode\": %u, \"grayscale\": %s, \"alpha\": %s", s.scaling_mode,
              Bool(s.grayscale).c_str(), Bool(s.show_alpha).c_str());
  std::printf(", \"style\": %u, \"resolution\": %s, \"screen\": [%lld, %lld]", s.blit_style,
              ResolutionJson(s).c_str(), static_cast<long long>(s.screen.width),
              static_cast<long long>(s.screen.height));
  std::printf(", \"parent_window\": %d, \"start_delay_ms\": %u", s.parent_window, s.start_delay_ms);
  std::printf(", \"open_flags\": %u, \"buffer_flags\": %u, \"copy_flags\": %u", s.open_flags,
              s.buffer_flags, s.copy_flags);
}

// Any mode that is not one of the four named ones is reported as "preview".
const char* SaverModeName(uint32_t mode) {
  switch (mode) {
    case kNotSaver:
      return "none";
    case kSaverRun:
      return "run";
    case kSaverRunS:
      return "run_s";
    case kSaverConfigure:
      return "configure";
  }
  return "preview";
}

void PrintJson(const PlayerSettings& s) {
  // Modes above kSaverConfigure are previews, and the mode value itself is printed as
  // preview_handle.
  const bool preview = s.saver_mode > kSaverConfigure;
  std::printf("{\"result\": \"%s\", \"screensaver_mode\": \"%s\", \"preview_handle\": %s",
              OutcomeName(s.outcome), SaverModeName(s.saver_mode),
              OptionalNumber(preview, s.saver_mode).c_str());
  // Help and no-settings outcomes add their caption and text. The play settings follow only for
  // kPlay.
  if (s.outcome == OptionOutcome::kHelp) {
    std::printf(", \"help_reason\": %s, \"caption\": %s, \"text\": %s",
                JsonString(s.help_reason).c_str(), JsonString(kHelpCaption).c_str(),
                JsonString(HelpText()).c_str());
  } else if (s.outcome == OptionOutcome::kNoSettings) {
    std::printf(", \"caption\": %s, \"text\": %s", JsonString(kNoSettingsCaption).c_str(),
                JsonString(kNoSettingsText).c_str());
  }
  std::printf(", \"switches\": %s, \"files\": %s", SwitchesJson(s).c_str(), FilesJson(s).c_str());
  if (s.outcome == OptionOutcome::kPlay) PrintPlaySettings(s);
  std::printf("}\n");
}

}  // namespace

// Returns 2 for a malformed tool command line. Otherwise it prints the JSON for whatever the
// player's parser decides and returns 0.
int RunPlayerOptions(const Arguments& arguments) {
  const ToolRequest request = ReadRequest(arguments);
  if (!request.error.empty()) {
    std::fprintf(stderr, "vxa options: %s\n", request.error.c_str());
    return 2;
  }
  PrintJson(ParsePlayerOptions(request.inputs));
  return 0;
}

}  // namespace vx
