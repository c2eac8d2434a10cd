// From the option sources to PlayerSettings: saver checks first, then the switches one by
// one, then the saver overrides and the help decision.
#include "player/options/option_source.h"
#include "player/options/player_settings.h"
#include "player/options/screensaver_argument.h"

namespace vx {

namespace {

// A /B value above this leaves blit_style unchanged.
constexpr int32_t kLargestBlitStyle = 10;
// /A scaling modes above this are clamped to it.
constexpr int32_t kLargestScalingMode = 7;

// Null when the letter was not read.
const SwitchValue* Find(const PlayerSettings& settings, char letter) {
  const auto found = settings.switches.find(letter);
  return found == settings.switches.end() ? nullptr : &found->second;
}

bool Has(const PlayerSettings& settings, char letter) {
  return Find(settings, letter) != nullptr;
}

// The number of a switch that acts only with a value of 0 or more.
std::optional<int32_t> NonNegative(const PlayerSettings& settings, char letter) {
  const SwitchValue* value = Find(settings, letter);
  if (value == nullptr || value->number < 0) return std::nullopt;
  return value->number;
}

// Any occurrence sets the bit, whatever value it carried.
void SetFlag(PlayerSettings* settings, char letter, uint32_t open_flag) {
  if (Has(*settings, letter)) settings->open_flags |= open_flag;
}

void ApplyPlaybackSwitches(PlayerSettings* s) {
  SetFlag(s, 'P', kOpenPreload);
  SetFlag(s, 'G', kOpenNoInitialFill);
  SetFlag(s, 'K', kOpenForegroundOnly);
  SetFlag(s, 'N', kOpenNoSkip);
  if (const SwitchValue* loop = Find(*s, 'L')) {
    const bool bare = loop->form == SwitchValue::Form::kBare;
    // A bare "/L" or a value of 0 or below means endless (0). "/L3" gives 3. Without /L,
    // loop_count keeps its default of 1.
    s->loop_count = bare || loop->number <= 0 ? 0 : loop->number;
  }
  if (const SwitchValue* rate = Find(*s, 'F')) {
    s->rate_override = true;
    s->open_flags |= kOpenRateOverride;
    // A bare "/F" or a zero numerator selects fast mode, and the rate passed on becomes 0/0.
    s->fast_mode = rate->form == SwitchValue::Form::kBare || rate->fraction.numerator == 0;
    s->frame_rate = s->fast_mode ? Fraction{0, 0} : rate->fraction;
  }
  // "/T0" is treated like no /T at all.
  if (const SwitchValue* track = Find(*s, 'T'); track && track->number != 0) {
    s->has_sound_track = true;
    s->sound_track = track->number;
    s->open_flags |= kOpenTrackList;
  }
  if (const auto speed = NonNegative(*s, 'M')) {
    s->read_speed = *speed;
    s->open_flags |= kOpenSimulatedSpeed;
  }
  if (const auto buffer = NonNegative(*s, 'E')) {
    s->read_buffer = *buffer;
    s->open_flags |= kOpenReadBufferSize;
  }
}

void ApplyDisplayOptions(PlayerSettings* s, int32_t value) {
  // The digits of /A are split up. For example, 1102 gives mode 1102 % 100 = 2 and hundreds digit
  // (1102 / 100) % 10 = 1, which means grayscale. Because 1102 is at least 1000, alpha is shown as
  // well. A mode of 45 would be clamped to 7.
  const int32_t mode = value % 100;
  s->scaling_mode = mode > kLargestScalingMode ? kLargestScalingMode : mode;
  // The clamped mode goes into the scaling field of the open flags.
  s->open_flags |= s->scaling_mode << kOpenScalingShift;
  s->grayscale = (value / 100) % 10 != 0;
  if (s->grayscale) s->open_flags |= kOpenGrayscale;
  s->show_alpha = value >= 1000;
  if (s->show_alpha) {
    s->open_flags |= kOpenAlpha;
    s->copy_flags |= kPlayerCopyShowAlpha;
  }
}

void ApplyWindowSwitches(PlayerSettings* s) {
  s->waveout = Has(*s, 'Z');
  s->summary = Has(*s, 'S');
  s->statistics = Has(*s, 'Q');
  s->keep_playing = Has(*s, 'J');
  s->hide_cursor = Has(*s, 'C');
  if (const SwitchValue* x = Find(*s, 'X')) s->x = x->number;
  if (const SwitchValue* y = Find(*s, 'Y')) s->y = y->number;
  if (const SwitchValue* width = Find(*s, 'W')) s->width_request = width->fraction;
  if (const SwitchValue* height = Find(*s, 'H')) s->height_request = height->fraction;
  if (const auto mask = NonNegative(*s, 'U')) s->disabled_controls = *mask;
  if (const auto style = NonNegative(*s, 'I')) {
    // "/I105" gives topmost, and its style 5 is clamped to 2.
    s->topmost = *style >= 100;
    s->window_style = *style % 100 > 2 ? 2 : *style % 100;
  }
  // /R is applied after /I, so it replaces any /I window style.
  if (Has(*s, 'R')) {
    s->black_fill = true;
    s->window_style = kBareWindowStyle;
  }
  if (const auto display = NonNegative(*s, 'A')) ApplyDisplayOptions(s, *display);
  if (const auto code = NonNegative(*s, 'D')) s->display_mode = DisplayModeOf(*code);
  // When a display mode results, its resolution replaces the screen size used for centring and
  // full-screen requests.
  if (s->display_mode) {
    s->buffer_flags |= kBufferChangeDisplayMode;
    s->screen = {s->display_mode->width, s->display_mode->height};
  }
  // Negative values and values above kLargestBlitStyle leave the default style.
  if (const auto blit = NonNegative(*s, 'B'); blit && *blit <= kLargestBlitStyle) {
    s->blit_style = *blit;
  }
  if (const SwitchValue* parent = Find(*s, '#')) s->parent_window = parent->number;
}

// The switches stay as read: only the settings they gave are overridden.
void ApplySaverOverrides(PlayerSettings* s) {
  s->loop_count = 0;
  s->disabled_controls = kSaverDisabledControls;
  s->window_style = kBareWindowStyle;
  s->blit_style = kDibSectionStyle;
  // Modes up to kSaverConfigure get the full-screen saver settings. Configure never reaches this
  // point, because ParsePlayerOptions returns first. Above it, saver_mode is the preview window
  // handle.
  if (s->saver_mode <= kSaverConfigure) {
    s->black_fill = true;
    s->hide_cursor = true;
    s->topmost = true;
    return;
  }
  // A preview keeps the display mode, is silent, starts after a delay, and takes the handle as its
  // parent window.
  s->display_mode.reset();
  s->buffer_flags &= ~kBufferChangeDisplayMode;
  s->has_sound_track = true;
  s->sound_track = kPreviewSoundTrack;
  s->open_flags |= kOpenTrackList;
  s->start_delay_ms = kPreviewStartDelayMs;
  s->parent_window = static_cast<int32_t>(s->saver_mode);
}

// Checks are made in this order: an invalid fraction (the first in letter order, so '#' comes
// before 'A'), then a stray "/", then an empty file list. An empty result means play.
std::string HelpReason(const PlayerSettings& s, const std::string& remaining) {
  for (const auto& [letter, value] : s.switches) {
    if (value.form == SwitchValue::Form::kInvalid) {
      return std::string("/") + letter + ": " + value.invalid;
    }
  }
  // Any "/" that ReadSwitches left behind counts, such as "/Q5", whose flag form fails at '5', or
  // a "/" inside a name.
  if (remaining.find('/') != std::string::npos) return "unknown switch";
  if (s.files.empty()) return "no movie named";
  return "";
}

}  // namespace

// A saver that exits or only configures returns before any option text is read. A saver that plays
// builds its text without the command-line arguments.
PlayerSettings ParsePlayerOptions(const OptionInputs& inputs) {
  PlayerSettings s;
  // The current screen size, which a /D mode later replaces.
  s.screen = inputs.screen;
  OptionSources sources{inputs.resource, inputs.command_line, false, inputs.quick_play};
  if (IsScreensaverModule(inputs.module_name)) {
    const SaverArgument argument = ReadSaverArgument(inputs.command_line);
    s.saver_mode = argument.mode;
    if (argument.exits_at_once) s.outcome = OptionOutcome::kExit;
    if (argument.mode == kSaverConfigure) s.outcome = OptionOutcome::kNoSettings;
    if (s.outcome != OptionOutcome::kPlay) return s;
    sources.screensaver = true;
  }
  SwitchReading reading = ReadSwitches(AssembleOptionText(sources));
  // The switches are stored before the help decision, so the settings carry what was read even
  // when help is shown.
  s.switches = std::move(reading.values);
  s.files = ParseFileList(reading.remaining);
  s.help_reason = HelpReason(s, reading.remaining);
  if (!s.help_reason.empty()) {
    s.outcome = OptionOutcome::kHelp;
    return s;
  }
  ApplyPlaybackSwitches(&s);
  ApplyWindowSwitches(&s);
  // Saver overrides come last, so they win over any switch.
  if (s.saver_mode != kNotSaver) ApplySaverOverrides(&s);
  return s;
}

}  // namespace vx
