// Option parsing shared by the subcommands: one positional MOVIE, flags, and
// options that take a value.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "player/codec/cpu_features.h"
#include "tools/vxa/subcommands.h"

namespace vx {

struct ParsedOptions {
  std::string movie;
  std::set<std::string> flags;                // e.g. "--json"
  std::map<std::string, std::string> values;  // e.g. "-o" -> "out.y4m"
  std::string error;                          // empty when the arguments were understood
};

ParsedOptions ParseOptions(const Arguments& arguments, const std::set<std::string>& flags,
                           const std::set<std::string>& valued);

// False, after printing "vxa SUBCOMMAND: problem", when the arguments were not understood.
bool OptionsUnderstood(const char* subcommand, const ParsedOptions& options);

// False, after printing the movie's error message, when `message` is not empty.
bool MovieOpened(const std::string& message);

// --cpu plain|mmx|sse2, the level the converters and the video kernels are to run at
// (unset: what the processor offers). An error text when the name is unknown or the
// processor lacks the level.
std::string ParseCpuOption(const ParsedOptions& options, std::optional<CpuLevel>* level);

// Runs the kernels at a forced level while it lives, then at what the processor offers
// again (the subcommands also run inside tests).
class ForcedCpuLevel {
 public:
  explicit ForcedCpuLevel(std::optional<CpuLevel> level);
  ~ForcedCpuLevel();
  ForcedCpuLevel(const ForcedCpuLevel&) = delete;
  ForcedCpuLevel& operator=(const ForcedCpuLevel&) = delete;

 private:
  bool forced_;
};

}  // namespace vx
