// The `flarebox` screensaver builder: `new` makes a project folder from a movie, `build` turns a
// project folder into a screensaver.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace flarebox {

// Runs one command line (without the program name). `program_folder` is where the tool lives:
// the stub is looked for there unless --stub names it. Returns 0 on success, 1 on failure (the
// message went to `err`), 2 for wrong usage.
int Run(const std::vector<std::string>& args, const std::string& program_folder, std::ostream& out,
        std::ostream& err);

}  // namespace flarebox
