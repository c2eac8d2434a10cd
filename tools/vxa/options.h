// Option parsing shared by the subcommands: one positional MOVIE, flags, and
// options that take a value.
#pragma once

#include <map>
#include <set>
#include <string>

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

}  // namespace vx
