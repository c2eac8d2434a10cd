// The help texts of a tool with commands, shared by infs and flarebox: one usage line per
// command for the tool's own help, and a command's usage and text for `TOOL COMMAND --help`.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace infs::tool {

struct CommandHelp {
  const char* name;
  const char* usage;  // the command's line of the usage text
  const char* text;   // what it does and its options
};

// The usage lines: "usage: " before the first, blanks of the same width before the others.
void PrintUsageLines(std::span<const CommandHelp> commands, std::ostream& out);

// True when `arguments` (those after the command's name) ask for help and `name` is one of
// `commands`: then its usage line and text went to `out`.
bool PrintCommandHelp(std::span<const CommandHelp> commands, const std::string& name,
                      const std::vector<std::string>& arguments, std::ostream& out);

}  // namespace infs::tool
