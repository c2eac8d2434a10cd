// The program's command-line arguments in the system code page, without the program name.
// Windows only.
#pragma once

#include <string>
#include <vector>

namespace stub {

const std::vector<std::string>& CommandLineArguments();

}  // namespace stub
