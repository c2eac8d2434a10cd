// The process command line: the program name, then the arguments.
#pragma once

#include <string>

namespace vx {

// Where the arguments start: after the program name (quoted, up to its closing quote, else
// up to the first blank or control character) and the blanks and control characters after it.
size_t ArgumentsStart(const std::string& command_line);

}  // namespace vx
