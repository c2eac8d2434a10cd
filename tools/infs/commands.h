// The `infs` tool: list, cat, extract, verify and pack INFS archives.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace infs::tool {

// Runs one command line (without the program name). Returns the exit code: 0 success,
// 1 failure (the message went to `err`), 2 wrong usage.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace infs::tool
