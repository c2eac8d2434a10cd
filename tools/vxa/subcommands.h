// The subcommands of `vxa`. Each lives in its own file and takes the arguments that
// follow its name; it returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace vx {

using Arguments = std::vector<std::string>;

struct Subcommand {
  const char* name;
  const char* usage;  // the arguments, for the help text
  const char* help;   // what it does and its options, for `vxa SUBCOMMAND --help`
  int (*run)(const Arguments& arguments);
};

int RunInfo(const Arguments& arguments);
int RunStats(const Arguments& arguments);
int RunDecode(const Arguments& arguments);
int RunConvert(const Arguments& arguments);
int RunEncode(const Arguments& arguments);
int RunPlay(const Arguments& arguments);
int RunPlayerOptions(const Arguments& arguments);
int RunAttach(const Arguments& arguments);

}  // namespace vx
