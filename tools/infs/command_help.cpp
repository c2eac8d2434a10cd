/*
 * Prints a tool's help: stacked usage lines for all commands, or one command's usage and text when
 * its arguments contain a help flag.
 */
#include "tools/infs/command_help.h"

#include <algorithm>

#include "tools/infs/arguments.h"

namespace infs::tool {

void PrintUsageLines(std::span<const CommandHelp> commands, std::ostream& out) {
  const char* lead = "usage: ";
  for (const CommandHelp& command : commands) {
    out << lead << command.usage << '\n';
    // Later lines get blanks as wide as "usage: " so that the commands line up.
    lead = "       ";
  }
}

bool PrintCommandHelp(std::span<const CommandHelp> commands, const std::string& name,
                      const std::vector<std::string>& arguments, std::ostream& out) {
  // A help flag anywhere counts, e.g. "extract a.infs -h".
  if (std::find_if(arguments.begin(), arguments.end(), AsksForHelp) == arguments.end()) {
    return false;
  }
  for (const CommandHelp& command : commands) {
    if (name != command.name) continue;
    out << "usage: " << command.usage << '\n' << command.text;
    return true;
  }
  // An unknown command name gives false even when help was asked for.
  return false;
}

}  // namespace infs::tool
