// Running as a screen saver: told by the module's name, the mode by the first "/" or "-"
// argument after the program name.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Screen-saver modes; any value above kSaverConfigure is the preview window handle.
constexpr uint32_t kNotSaver = 0;
constexpr uint32_t kSaverRun = 1;
constexpr uint32_t kSaverRunS = 2;
constexpr uint32_t kSaverConfigure = 3;

// The box that configure mode shows instead of a settings dialog.
inline constexpr char kNoSettingsText[] = "There are no settings for this screensaver.";
inline constexpr char kNoSettingsCaption[] = "Vexa Video Player";

bool IsScreensaverModule(const std::string& module_name);

struct SaverArgument {
  uint32_t mode = kSaverRun;
  // "/a" (the player has no password to change) and a "/p" without a window handle.
  bool exits_at_once = false;
};
SaverArgument ReadSaverArgument(const std::string& command_line);

}  // namespace vx
