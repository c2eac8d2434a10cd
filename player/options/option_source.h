// The option string from its three sources: string resource 16, the command line and the
// win.ini defaults asked for by "/!".
#pragma once

#include <string>

#include "player/options/option_text.h"

namespace vx {

constexpr size_t kResourceTextLimit = 511;
constexpr size_t kQuickPlayLimit = 256;

struct OptionSources {
  std::string resource;      // string resource 16 as loaded
  std::string command_line;  // the whole command line, program name first
  bool screensaver = false;  // the command line then only carries the saver's argument
  std::string quick_play;    // win.ini "Torvan Video Tools" / VexaQuickPlay, empty when missing
};

// The joined text with its cancellations applied.
OptionText AssembleOptionText(const OptionSources& sources);

}  // namespace vx
